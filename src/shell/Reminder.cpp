/*
 * Maps a language index to a fixed reminder text; the view returned points at static storage and
 * so stays valid.
 */
#include "shell/Reminder.h"

#include <array>

namespace pb {

namespace {

// By "language"; 2 and 3 are paired as the game has always paired them.
constexpr std::array<std::string_view, 10> kReminders{
    "Please come and play with puppy",          "Пожалуйста, приходите и играть с щенком",
    "Por favor, venir a jugar con el perro",    "Por favor, venha e jogar com cao",
    "Gelip kopegi ile oynamak Lutfen",          "Prosze przyjsc i bawic sie z psem",
    "Si prega di venire a giocare con il cane", "Bitte kommen und mit dem Hund spielen",
    "Silakan datang dan bermain dengan anjing", "S'il vous plait venir jouer avec un chien",
};

}  // namespace

std::optional<std::string_view> reminderText(int language) {
    // Indices 0 to 9 pass. A negative one must stop here, since the cast to size_t would turn -1
    // into a huge index.
    if (language < 0 || language >= static_cast<int>(kReminders.size())) return std::nullopt;
    return kReminders[static_cast<size_t>(language)];
}

}  // namespace pb
