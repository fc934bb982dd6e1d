#pragma once
// The serialized stream of a network view: the owner's copy writes values in order, every other
// copy reads the same values in the same order. A read past the end or of another type gives
// the type's default and marks the stream as misread, so one bad update cannot stop a game.
#include "engine/core/Math.h"
#include "rooms/Wire.h"

#include <string>

namespace pb {

class NetworkStream {
public:
    static NetworkStream writer() { return NetworkStream(true, {}); }
    static NetworkStream reader(rooms::Values values) { return NetworkStream(false, std::move(values)); }

    bool isWriting() const { return writing_; }
    bool isReading() const { return !writing_; }

    void write(bool v) { values_.emplace_back(v); }
    void write(int v) { values_.emplace_back(static_cast<int32_t>(v)); }
    void write(float v) { values_.emplace_back(v); }
    void write(const std::string& v) { values_.emplace_back(v); }
    void write(const char* v) { values_.emplace_back(std::string(v)); }
    void write(Vec3 v) { values_.emplace_back(rooms::Vec3{v.x, v.y, v.z}); }
    void write(Quat q) { values_.emplace_back(rooms::Quat{q.x, q.y, q.z, q.w}); }

    bool readBool() { return read<bool>(false); }
    int readInt() { return read<int32_t>(0); }
    float readFloat();  // an int written reads as a float too
    std::string readString() { return read<std::string>({}); }
    Vec3 readVec3();
    Quat readQuat();

    const rooms::Values& values() const { return values_; }
    size_t remaining() const { return writing_ ? 0 : values_.size() - next_; }
    bool misread() const { return misread_; }

private:
    NetworkStream(bool writing, rooms::Values v) : writing_(writing), values_(std::move(v)) {}
    template <typename T>
    T read(T fallback) {
        if (next_ >= values_.size()) {
            misread_ = true;
            return fallback;
        }
        const rooms::Value& v = values_[next_++];
        if (const T* x = std::get_if<T>(&v)) return *x;
        misread_ = true;
        return fallback;
    }
    bool writing_;
    rooms::Values values_;
    size_t next_ = 0;
    bool misread_ = false;
};

// A component whose state travels in its view's stream implements this beside Component.
class NetworkObserved {
public:
    virtual ~NetworkObserved() = default;
    virtual void onSerializeNetworkView(NetworkStream& stream) = 0;
};

}  // namespace pb
