/*
 * Turns whatever a step throws into a VbError and applies the reporter's answer to it. RunSteps
 * and IgnoreErrors go through RunStep and IgnoreError one step at a time. A ui::ProgramEnded is
 * always rethrown untouched, so the program's end escapes every trap.
 */
#include "errconv.h"

#include "seams.h"

#include <new>

namespace kv {

// A VbError comes back as it is. std::bad_alloc becomes 7, and any other std::exception becomes 5
// with its what() text read in the local encoding.
VbError AsVbError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const VbError& err) { return err; } catch (const std::bad_alloc&) {
        return VbError(7, QStringLiteral("Memoria insuficiente"));
    } catch (const std::exception& ex) { return VbError(5, QString::fromLocal8Bit(ex.what())); }
}

void MemoriaComoError(const Step& step) {
    try {
        step();
    } catch (const std::bad_alloc&) { throw AsVbError(std::current_exception()); }
}

namespace {
// The end of the program is not an error: it passes every trap.
bool isEnd(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const ui::ProgramEnded&) { return true; } catch (...) {
        return false;
    }
}
}  // namespace

bool RunStep(const Step& step, const ErrorReporter& report) {
    for (;;) {
        std::exception_ptr failure;
        try {
            step();
            return true;
        } catch (...) { failure = std::current_exception(); }
        if (isEnd(failure)) std::rethrow_exception(failure);
        // Without a reporter the answer is 3, so the routine is left. An answer of 4 loops and
        // runs the same step again, with no limit on retries.
        int answer = report ? report(AsVbError(failure)) : 3;
        if (answer == 4) continue;
        return answer == 5;
    }
}

bool RunSteps(const std::vector<Step>& steps, const ErrorReporter& report) {
    for (const Step& s : steps)
        if (!RunStep(s, report)) return false;
    return true;
}

bool RunSteps(std::initializer_list<Step> steps, const ErrorReporter& report) {
    return RunSteps(std::vector<Step>(steps), report);
}

void IgnoreError(const Step& step) {
    std::exception_ptr failure;
    try {
        step();
    } catch (...) { failure = std::current_exception(); }
    if (failure && isEnd(failure)) std::rethrow_exception(failure);
}

void IgnoreErrors(std::initializer_list<Step> steps) {
    for (const Step& s : steps) IgnoreError(s);
}

}  // namespace kv
