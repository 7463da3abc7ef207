#pragma once
// The check-site convention: every check carries one fixed text naming the tested expression
// as written, reported with the source line and file.
//
//   NIMBET_ASSERT(cond)       fatal when cond is false   "Assert: 'cond' is FALSE"
//   NIMBET_TRAP(cond)         fatal when cond is true    "Trap: 'cond' is TRUE"
//   NIMBET_CHECK(cond)        internal error when false  "Logic error: 'cond' is FALSE"
//   NIMBET_CHECK_NOT(cond)    internal error when true   "Logic error: 'cond' is TRUE"
//   NIMBET_FATAL(text)        fatal with a plain sentence
//   NIMBET_INTERNAL_ERROR(text)  internal error with a plain sentence
//
// NIMBET_CHECK evaluates to the condition and NIMBET_CHECK_NOT to its negation, so the caller
// takes its own way out:  if (!NIMBET_CHECK(!path.isNull())) return false;

#include "nimbet_core/Logging.h"

#define NIMBET_ASSERT(cond)                                                                 \
    do {                                                                                    \
        if (!(cond)) [[unlikely]]                                                           \
            ::_gFatalError("Assert: '" #cond "' is FALSE", __LINE__, __FILE__);             \
    } while (false)

#define NIMBET_TRAP(cond)                                                                   \
    do {                                                                                    \
        if (cond) [[unlikely]]                                                              \
            ::_gFatalError("Trap: '" #cond "' is TRUE", __LINE__, __FILE__);                \
    } while (false)

#define NIMBET_CHECK(cond)                                                                  \
    ((cond) ? true                                                                          \
            : (::_gInternalError("Logic error: '" #cond "' is FALSE", __LINE__, __FILE__), false))

#define NIMBET_CHECK_NOT(cond)                                                              \
    ((cond) ? (::_gInternalError("Logic error: '" #cond "' is TRUE", __LINE__, __FILE__), false) \
            : true)

#define NIMBET_FATAL(text) ::_gFatalError((text), __LINE__, __FILE__)
#define NIMBET_INTERNAL_ERROR(text) ::_gInternalError((text), __LINE__, __FILE__)
