#include "app/errors/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

constexpr int kMaxFrames = 48;

struct ThrowTrace {
    const void* object = nullptr;
    void* frames[kMaxFrames];
    int depth = 0;
};

thread_local ThrowTrace lastThrow;

// "prog(_ZN3foo3barEv+0x1c) [0x55d0]" -> "prog(foo::bar()+0x1c) [0x55d0]"
QString demangledFrame(const char* symbolLine) {
    QString line = QString::fromLocal8Bit(symbolLine);
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype plus = line.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1) return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name) return line;
    return line.left(open + 1) + QString::fromLocal8Bit(name.get()) + line.mid(plus);
}

QStringList symbolise(void* const* frames, int depth) {
    QStringList lines;
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, depth), &std::free);
    if (!symbols) return lines;
    for (int i = 0; i < depth; ++i) lines << demangledFrame(symbols.get()[i]);
    return lines;
}

}  // namespace

// The link wraps every throw of our own code (see CMakeLists.txt): remember
// its frames while they still exist, then throw as usual. Weak, so that a
// program linked without the wrap still links.
extern "C" {
[[noreturn]] void __real___cxa_throw(void*, std::type_info*, void (*)(void*)) __attribute__((weak));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    lastThrow.object = object;
    lastThrow.depth = backtrace(lastThrow.frames, kMaxFrames);
    __real___cxa_throw(object, type, destroy);
}
}

namespace errors {

QStringList stackTraceFor(const void* exceptionObject) {
    if (exceptionObject && exceptionObject == lastThrow.object) {
        // Frame 0 is the wrapper itself.
        return symbolise(lastThrow.frames + 1, lastThrow.depth - 1);
    }
    void* frames[kMaxFrames];
    const int depth = backtrace(frames, kMaxFrames);
    return symbolise(frames + 1, depth - 1);
}

const void* lastThrownObject() { return lastThrow.object; }

}  // namespace errors
