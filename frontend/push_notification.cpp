#include "frontend/push_notification.h"

#include "engine/platform/platform.h"
#include "sdk/local_notifications.h"

namespace frontend {

CRADLE_REGISTER(PushNotification)

namespace {

void CheckData(const PushNotification& p, std::vector<std::string>& faults) {
    if (p.notificationText.empty()) faults.push_back("notificationText: needs at least one text");
}

}  // namespace

void PushNotification::reflect(engine::Reflection<PushNotification>& r) {
    r.field("notificationText", &PushNotification::notificationText).check(&CheckData);
}

void PushNotification::Start() { sdk::localNotifications().Initialize(); }

void PushNotification::OnApplicationFocus(bool focus) {
    if (focus) {
        sdk::localNotifications().Initialize();
    } else {
        ScheduleReminder();
    }
}

void PushNotification::ScheduleReminder() {
    if (notificationText.empty()) {
        // Reported by the data check as well; a reminder without text is not sent.
        engine::LogError("PushNotification on " + name() + ": notificationText is empty; no reminder scheduled");
        return;
    }
    engine::Random& random = engine::random();
    const int hours = random.Range(kMinHours, kMaxHours + 1);
    // The last text is never drawn; with a single text the range is empty and gives 0.
    const int index = random.Range(0, static_cast<int>(notificationText.size()) - 1);
    sdk::localNotifications().Schedule(engine::app().displayName(), notificationText[static_cast<size_t>(index)],
                                       hours, kSmallIcon, kLargeIcon, kOpenedData);
}

}  // namespace frontend
