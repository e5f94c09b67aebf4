// NotificationController: schedules the reminder notifications when the player leaves and cancels
// them when the player returns.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "notifications/NotificationMessage.h"
#include "platform/core/Behaviour.h"

namespace platform {
// Declares the component that holds the reminder texts and channel ids and reacts to application
// pause and quit. Scheduling runs from SchduleNotifications through the per-channel methods, which
// pick a text and a time, down to the shared private Send. The notification type is only declared
// here, since the header uses it by reference alone.
struct Notification;
}

namespace trubelix {

class NotificationController : public platform::Behaviour {
 public:
  // The ids link the two halves of the work: a reminder must be sent with the same id that was
  // registered in Start, so they should not change in between.
  std::string defaultChannel_8 = "Trubelix_channel_8";
  std::string defaultChannel_12 = "Trubelix_channel_12";
  std::string defaultChannel_24 = "Trubelix_channel_24";
  // Message lists by reminder group: 8, 12 or 24.
  std::map<int32_t, std::vector<NotificationMessage>> predefinedMessages;

  void Awake() override;  // FillPredefinedMessages
  void Start() override;  // cancel all, register the channels
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void FillPredefinedMessages();
  void CancelNotifications();
  void SetDefaultChannel_8();
  void SetDefaultChannel_12();
  void SetDefaultChannel_24();
  void SchduleNotifications();
  void SchduleMessage_8(int hours, int fireTime);
  void SchduleMessage_12(int hours, int fireTime);
  void SchduleMessage_24(int hours, int fireTime);
  // Returns a copy; throws std::out_of_range when `hours` is not a key of predefinedMessages.
  NotificationMessage GetRandomMessage(int hours);
  void Send_8(const std::string& title, const std::string& body, const std::string& channelId,
              const std::string& fireTime);
  void Send_12(const std::string& title, const std::string& body, const std::string& channelId,
               const std::string& fireTime);
  void Send_24(const std::string& title, const std::string& body, const std::string& channelId,
               const std::string& fireTime);
  void receivedNotificationHandler(const platform::Notification& notification);

 private:
  void RegisterChannel(const std::string& id);
  void Send(const std::string& title, const std::string& body, const std::string& channelId,
            const std::string& fireTime);
  std::string FireTimeIn(int hours) const;
};

}  // namespace trubelix
