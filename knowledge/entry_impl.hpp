#pragma once

// How an entry handed out of the store holds what it stands for: the compact record when it
// has one, else the value. Internal to the knowledge base, as the record is.

#include "entry.hpp"
#include "json_value.hpp"
#include "record.hpp"

namespace tolvane {

struct Entry::Impl {
    bool compact = false;
    kb::Slot slot;
    json::Value value;
};

}  // namespace tolvane
