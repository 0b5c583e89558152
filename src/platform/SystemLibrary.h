#pragma once

#include <dlfcn.h>
#include <optional>
#include <string>
#include <type_traits>

// For a table's list of functions (an X-macro of F(name) entries): the member that points at the
// function `name`, with the function's own type, and, inside a fill, its resolution from `library`.
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is an identifier, declared here
#define MARQETH_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define MARQETH_LIBRARY_RESOLVE(name) library.resolve(table.name, #name);

namespace platform {

/**
 * A system library opened by its soname for the life of the process, from which a table of
 * functions is filled, each a pointer of the function's own type. Used for libraries that only a
 * later step needs, so that the program's start does not map them and whatever they bring.
 */
class SystemLibrary
{
public:
    explicit SystemLibrary(const char* soname)
        : m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle) {
            const char* reason = ::dlerror();
            m_error = reason ? reason : soname;
        }
    }

    /** Points `function` at `name`, searched in the library and then in those it brings. */
    template <typename Function> void resolve(Function& function, const char* name)
    {
        static_assert(std::is_pointer_v<Function>);
        if (!m_handle)
            return;
        function = reinterpret_cast<Function>(::dlsym(m_handle, name));
        if (!function && m_error.empty())
            m_error = std::string("it lacks ") + name;
    }

    /** Why the library or one of the functions resolved so far is missing; empty when all are there. */
    const std::string& error() const { return m_error; }

private:
    void* m_handle; // never closed: the functions handed out stay valid
    std::string m_error;
};

/**
 * The table of functions of `soname`, filled by `fill(library, table)` on the first call, when the
 * library is opened. Null when it cannot be opened or lacks a function; `report` is given the
 * reason once. Thread-safe: one table for each place that calls it.
 */
template <typename Table, typename Fill, typename Report>
const Table* systemLibraryTable(const char* soname, Fill fill, Report report)
{
    static const std::optional<Table> table = [&]() -> std::optional<Table> {
        SystemLibrary library(soname);
        Table filled;
        fill(library, filled);
        if (library.error().empty())
            return filled;
        report(library.error());
        return std::nullopt;
    }();
    return table ? &*table : nullptr;
}

} // namespace platform
