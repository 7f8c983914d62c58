#pragma once

// A C library loaded on first use instead of at start-up: the program does not link it, so the
// loader does not map and relocate it (nor what it brings) before `main`. Its functions are
// resolved by name into a table of typed pointers, once, on any thread.
//
//   struct Api { decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr; };
//   const Api *api() {
//       static const auto table = orv::CLibrary::load<Api>({"crypto", 3, "libcrypto-3-x64"},
//           [](orv::CLibrary &lib, Api &a) { lib.resolve(a.ctxNew, "EVP_CIPHER_CTX_new"); });
//       return table.get();   // null: the library or one of its functions is missing (logged)
//   }

#include <QLibrary>
#include <QString>

#include <functional>
#include <memory>

namespace orv {

class CLibrary
{
public:
    struct Name
    {
        const char *unixName;      // "crypto": lib<name>.so.<version>
        int version;
        const char *windowsName;   // "libcrypto-3-x64": <name>.dll
    };

    template<class Table>
    static std::shared_ptr<const Table> load(const Name &name, const std::function<void(CLibrary &, Table &)> &fill)
    {
        CLibrary lib(name);
        auto table = std::make_shared<Table>();
        if (lib.open())
            fill(lib, *table);
        return lib.finish() ? table : nullptr;
    }

    // Writes the function `symbol` into `pointer`; a missing one makes the whole table unusable.
    template<class F>
    void resolve(F &pointer, const char *symbol)
    {
        pointer = reinterpret_cast<F>(resolveSymbol(symbol));
    }

private:
    explicit CLibrary(const Name &name);
    bool open();
    QFunctionPointer resolveSymbol(const char *symbol);
    bool finish();   // logs what was missing; the library stays loaded

    QLibrary m_library;
    QString m_missing;
    bool m_opened = false;
};

} // namespace orv
