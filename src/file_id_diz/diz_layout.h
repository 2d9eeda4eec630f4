#pragma once

#include <cstddef>
#include <string_view>

#include "model/song_record.h"

namespace bw {

// The layout of the FILE_ID.DIZ Blurbwright writes, which a packed module's is read back by.
namespace diz {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view indent = "         "; // nine blanks
constexpr std::string_view kindOpen = "<", kindClose = ">: \"", titleClose = "\"";
constexpr std::string_view byAuthor = "By ", released = "Released : ";

constexpr std::size_t titleWidth = decltype(SongRecord::title)::maxLength;
constexpr std::size_t authorWidth = decltype(SongRecord::author)::maxLength;
constexpr std::size_t styleWidth = decltype(SongRecord::style)::maxLength;
constexpr std::size_t commentWidth = decltype(SongRecord::comment)::maxLength;
constexpr std::size_t dateWidth = decltype(SongRecord::date)::maxLength;

} // namespace diz
} // namespace bw
