#pragma once

#include <optional>

namespace bw {

// A shared library opened by its soname when first needed and never closed, so the functions
// taken from it stay valid for the rest of the process. Only the program's fixed sonames are
// opened, never a path or a name from outside.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname);

    bool found() const { return handle_ != nullptr; }

    // Points `function` at the library's function `name`; false where it has none. Declare
    // the pointer as decltype(&the_function), so the library's header gives its type.
    template <class Function> bool bind(Function& function, const char* name) const {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

  private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
};

// A table of a library's functions, written once as a list: a header defines
// `#define BW_NAME_FUNCTIONS(X) X(first_function) X(second_function) ...` and the table
//     struct NameLibrary { BW_NAME_FUNCTIONS(BW_LIBRARY_FIELD)
//                          bool bindAll(const SharedLibrary& l) {
//                              return true BW_NAME_FUNCTIONS(BW_LIBRARY_BIND); } };
// Each field is named as its function is and typed by the library's own header, so a call
// reads as the library's documentation writes it, and no list can disagree with another.
#define BW_LIBRARY_FIELD(name) decltype(&::name) name;
#define BW_LIBRARY_BIND(name) &&l.bind(name, #name)

// The table of the library `soname`, each field bound; nothing when the library or one of its
// functions is not found. Tests load from a soname that does not exist to stand for a machine
// without the library.
template <class Table> std::optional<Table> loadLibrary(const char* soname) {
    SharedLibrary library(soname);
    Table table{};
    if (!library.found() || !table.bindAll(library)) return std::nullopt;
    return table;
}

} // namespace bw
