#pragma once

// Private helpers over the Firebird object API, shared by the layer's sources.
#include <firebird/Interface.h>
#include <ibase.h>

#include "db_error.h"

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status wrapper that raises Firebird::FbException and disposes of itself.
class Status {
  public:
    Status() : wrapper_(master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

  private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs `f` with a fresh status and turns a Firebird failure into DbError.
template <class F>
auto call(F&& f) {
    Status st;
    try {
        return f(&st);
    } catch (const Firebird::FbException& e) {
        throw DbError::fromStatus(e.getStatus()->getErrors());
    }
}

}  // namespace db::fb
