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

// A table of a library's functions, each field bound by `bindAll(library, table)`; nothing
// when the library or one of the functions is not found.
template <class Table, class BindAll>
std::optional<Table> loadFunctions(const char* soname, BindAll bindAll) {
    SharedLibrary library(soname);
    Table table{};
    if (!library.found() || !bindAll(library, table)) return std::nullopt;
    return table;
}

} // namespace bw

// Binds `table.name` to the library's function of the same name: the table's fields are named
// as the functions are, so a call reads as the library's documentation writes it.
#define BW_BIND(library, table, name) (library).bind((table).name, #name)
