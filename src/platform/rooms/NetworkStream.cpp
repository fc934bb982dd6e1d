/*
 * Holds the stream reads that need a conversion from wire types to engine types.
 */
#include "platform/rooms/NetworkStream.h"

namespace pb {

float NetworkStream::readFloat() {
    if (next_ < values_.size())
        if (const auto* i = std::get_if<int32_t>(&values_[next_])) {
            // Only an int is consumed here; read judges the rest.
            ++next_;
            return static_cast<float>(*i);
        }
    return read<float>(0.0f);
}

Vec3 NetworkStream::readVec3() {
    const rooms::Vec3 v = read<rooms::Vec3>({});
    return {v.x, v.y, v.z};
}

Quat NetworkStream::readQuat() {
    const rooms::Quat q = read<rooms::Quat>({});
    // Quat takes w first.
    return Quat(q.w, q.x, q.y, q.z);
}

}  // namespace pb
