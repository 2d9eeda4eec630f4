#pragma once

#include <cstddef>
#include <vector>

#include "platform/byte_view.h"

namespace bw {

// A stretch of a module that holds free text (a title, a sample's name, a message): what
// whoever passes a module on may change without changing its music.
struct TextField {
    std::size_t offset = 0;
    std::size_t length = 0;
    bool operator==(const TextField&) const = default;
};
using TextFields = std::vector<TextField>;

// Where a kind keeps its text in one module: false when the module ends inside a field or
// inside the header that places them, so that it holds no music to compare.
using TextFieldRule = bool (*)(ByteView& bytes, TextFields& fields);

// Adds a field the bytes hold in full; false when it runs past their end. A field of no
// bytes (an empty message) is none, wherever it would be.
inline bool addTextField(TextFields& fields, const ByteView& bytes, std::size_t offset,
                         std::size_t length) {
    if (length == 0) return true;
    if (offset > bytes.size() || bytes.size() - offset < length) return false;
    fields.push_back({offset, length});
    return true;
}

// Fields of `count` records of `recordSize` bytes from `first`, each `length` bytes at `at`
// within its record.
inline bool addRecordFields(TextFields& fields, const ByteView& bytes, std::size_t first,
                            std::size_t count, std::size_t recordSize, std::size_t at,
                            std::size_t length) {
    for (std::size_t i = 0; i < count; ++i)
        if (!addTextField(fields, bytes, first + i * recordSize + at, length)) return false;
    return true;
}

// Sorted by place, with fields that overlap or touch made one.
void settleTextFields(TextFields& fields);

} // namespace bw
