/*
 * Turns an exception into an ErrorInfo with its type name, message, new tracking identifier, stack
 * trace and time. The trace is matched by the thrown object's address, kept per thread, so call
 * these on the thread that caught the error.
 */
#include "app/errors/error_info.h"

#include "app/errors/error_context.h"
#include "app/errors/stack_trace.h"

#include <QRandomGenerator>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace errors {
namespace {

QString demangledName(const std::type_info* type) {
    if (!type) return QStringLiteral("<unknown>");
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

QString newTrackingId() {
    // Zero padding keeps eight digits: 0x1A2F becomes 00001A2F.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')).toUpper();
}

ErrorInfo describe(const std::type_info* type, const QString& message, const void* object) {
    return ErrorInfo{demangledName(type), message, newTrackingId(), stackTraceFor(object),
                     QDateTime::currentDateTime()};
}

}  // namespace

ErrorInfo errorInfoFor(const std::exception& error) {
    // typeid gives the dynamic type, and the cast to void gives the start of the whole object, the
    // address recorded at the throw; a base's address could differ and miss the trace.
    ErrorInfo info = describe(&typeid(error), QString::fromUtf8(error.what()), dynamic_cast<const void*>(&error));
    info.state = plainStateOf(error);
    return info;
}

ErrorInfo errorInfoForCurrentException() {
    // No std::exception is at hand here, so the message is fixed and state stays empty.
    return describe(abi::__cxa_current_exception_type(), QStringLiteral("Unknown exception"), lastThrownObject());
}

}  // namespace errors
