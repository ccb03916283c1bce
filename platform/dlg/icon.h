// A program icon held by value; copies share the picture.
#pragma once

#include <initializer_list>
#include <memory>

namespace dlg {

class Icon {
public:
    Icon() = default;
    // One picture per size, from the program's compiled-in resources
    // (":/..." paths). Paths that do not exist are skipped.
    static Icon FromResources(std::initializer_list<const char*> paths);
    bool IsNull() const;

    struct Data;
    const Data* data() const { return data_.get(); }

private:
    std::shared_ptr<const Data> data_;
};

}  // namespace dlg
