/*
 * Keeps images in a map keyed by an ever-increasing handle counter.
 */
#include "platform/kit/image.h"

#include <utility>

namespace kit::detail {

int ImageTable::Add(Image image) {
    int handle = next_++;
    images_.emplace(handle, std::move(image));
    return handle;
}

Image* ImageTable::Find(int handle) {
    auto it = images_.find(handle);
    return it == images_.end() ? nullptr : &it->second;
}

// False for a handle never given out or already removed, such as -1.
bool ImageTable::Remove(int handle) {
    return images_.erase(handle) != 0;
}

}  // namespace kit::detail
