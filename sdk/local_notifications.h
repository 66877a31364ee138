// The phone's local-notification service: the game initialises it and schedules
// reminders that the phone shows some hours later (title, text, delay, small and
// large icon names, and a data string handed back when the app is opened from the
// reminder). Each scheduled reminder is stamped from the engine's journal and kept
// in memory for the driver's `notifications` command. "notifications.json" in the
// data directory holds what the phone still has pending: as on a phone, a reminder
// replaces a pending one of the same id, and one whose time has come is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/journal.h"

namespace engine {
class Clock;
class Files;
}

namespace sdk {

struct ScheduledNotification {
    engine::Stamp stamp;
    int id = 0;  // a later reminder of the same id replaces this one
    std::string title;
    std::string text;
    int delayHours = 0;  // from the moment it was scheduled
    std::string smallIcon;
    std::string largeIcon;
    std::string data;    // handed back when the app is opened from the reminder
    std::string fireAt;  // local time it shows, "YYYY-MM-DDTHH:MM:SS"; empty without a clock
};

class LocalNotifications {
public:
    static constexpr const char* kFileName = "notifications.json";
    // The id of a reminder scheduled without one: each such reminder replaces the
    // last, as the package on the phone does.
    static constexpr int kDefaultId = 0;

    // `files` null: reminders are kept in memory only. Keeps the last `keep` of them.
    // `clock` null: a reminder's time never comes (it stays pending until replaced).
    // Reminders kept in memory for the driver, which reads them as they come: one
    // is scheduled per departure, so a long session must not keep them all.
    static constexpr size_t kKeep = 1000;
    LocalNotifications(engine::Journal& journal, engine::Files* files, size_t keep = kKeep,
                       const engine::Clock* clock = nullptr);

    // Prepares the service. It may be called any number of times; reminders already
    // scheduled stay scheduled.
    void Initialize();
    bool initialized() const { return initializeCalls_ > 0; }
    int initializeCalls() const { return initializeCalls_; }

    // Schedules one reminder `delayHours` hours from now, replacing a pending one of
    // the same id. Every call is one more entry of scheduled(). A negative delay is
    // taken as 0 (shown at once), as a phone does with a time already past.
    void Schedule(std::string title, std::string text, int delayHours, std::string smallIcon,
                  std::string largeIcon, std::string data, int id = kDefaultId);

    // Reminders with a sequence number above `seq`, in order.
    std::vector<ScheduledNotification> Since(uint64_t seq) const;
    const std::deque<ScheduledNotification>& scheduled() const { return scheduled_; }

    // One reminder as its entry of notifications.json: {"seq","frame","realtime","id",
    // "title","text","delayHours","fireAt","smallIcon","largeIcon","data"}
    static std::string JsonEntry(const ScheduledNotification& n);

private:
    // Puts `n` in the file's array in place of its id's entry, drops the entries
    // whose time has come, and rewrites the whole file atomically.
    void WritePending(const ScheduledNotification& n);
    // Copies a damaged file's content to a free "notifications.json.damaged[-N]";
    // the name used, or empty when none could be written.
    std::string MoveAside(const std::string& content) const;
    // Reports `why` once (an error when a damaged file had to stay in place) and
    // keeps further reminders in memory only.
    void StopWriting(const std::string& why, bool error = false);

    engine::Journal& journal_;
    engine::Files* files_;
    size_t keep_;
    const engine::Clock* clock_;
    std::deque<ScheduledNotification> scheduled_;
    int initializeCalls_ = 0;
    bool fileFailed_ = false;  // reported once, then reminders stay in memory only
};

// The local-notification service of the current engine, made on its first use. It
// belongs to that engine: an engine made later gets a fresh service.
LocalNotifications& localNotifications();

}  // namespace sdk
