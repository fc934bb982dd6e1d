#pragma once
// The reminder the menu schedules at every start, 48 hours ahead, in the player's language.
#include <optional>
#include <string_view>

namespace pb {

inline constexpr double kReminderDelaySeconds = 172800;

// nullopt outside 0..9: no reminder.
std::optional<std::string_view> reminderText(int language);

}  // namespace pb
