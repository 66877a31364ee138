// PushNotification: hands a reminder to the phone's local-notification service each
// time the player leaves the app, to appear four or five hours later with one of
// the scene's reminder texts. It initialises the service at start and whenever the
// app gains focus again. It keeps no state of its own and touches no stored key.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace frontend {

class PushNotification : public engine::Component {
    CRADLE_COMPONENT(PushNotification)
public:
    static constexpr const char* kSmallIcon = "icon_1";
    static constexpr const char* kLargeIcon = "icon_0";
    static constexpr const char* kOpenedData = "Opened from Notification";
    static constexpr int kMinHours = 4;
    static constexpr int kMaxHours = 5;

    // The reminder texts. The draw leaves out the last one (a single text is still
    // used), so a scene lists at least one text and, to use them all, a spare last.
    std::vector<std::string> notificationText;

    void Start() override;
    // Gaining focus initialises the service again; losing it schedules one reminder.
    // The pause that follows a loss of focus is not a second departure and is ignored.
    void OnApplicationFocus(bool focus) override;

private:
    // Draws the delay and the text and schedules one reminder.
    void ScheduleReminder();
};

}  // namespace frontend
