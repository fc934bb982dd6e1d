#pragma once
// Store page addresses, from the settings: a fixed prefix (`links.store_prefix`) followed by an
// app's package identifier.
#include <string>
#include <string_view>

namespace pb {

class Engine;

// The store page of the app with this identifier.
std::string storePage(Engine& engine, std::string_view packageId);
// This app's own page (`app.package`).
std::string appStorePage(Engine& engine);

}  // namespace pb
