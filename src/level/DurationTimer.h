#pragma once
// A small timer on the frame clock (not a component).

namespace pb {

class DurationTimer {};

}  // namespace pb
