// The error convention of the family, in one helper.
//
// A routine is a list of steps. When a step raises, the reporter is asked
// (an error dialog such as ManejaError): 4 (Retry) runs the failing step
// again, 5 (Ignore) goes on with the next step, anything else leaves the
// routine (RunSteps returns false). IgnoreErrors runs every step and skips
// the ones that fail ("errors ignored statement by statement").
#pragma once

#include "vb.h"

#include <exception>
#include <functional>
#include <initializer_list>

namespace kv {

using Step = std::function<void()>;
using ErrorReporter = std::function<int(const VbError&)>;

// Turns any exception into the run-time error the reporter sees.
VbError AsVbError(std::exception_ptr e);

// Runs the step; memory that runs out in it (std::bad_alloc) leaves it as
// the run-time error AsVbError makes of it, 7 "Memoria insuficiente", once
// the step's own objects are gone: a trap that takes only VbError reports it
// as any other error.
void MemoriaComoError(const Step& step);

// Runs the steps under the convention. Returns true when every step ran
// (or was ignored), false when the routine was left.
bool RunSteps(std::initializer_list<Step> steps, const ErrorReporter& report);
bool RunSteps(const std::vector<Step>& steps, const ErrorReporter& report);

// Runs one step under the convention: true when it ran or was ignored, false
// when the routine must be left.
bool RunStep(const Step& step, const ErrorReporter& report);

// Every step runs; a failing one is skipped without a word.
void IgnoreErrors(std::initializer_list<Step> steps);
void IgnoreError(const Step& step);

}  // namespace kv
