// Arguments of each parameter kind of the DiskServiceMgr operation table,
// as tests pass them: nil values, empty sequences, a short string, 3, true.
#pragma once

#include "DiskServiceMgrOperations.hh"

namespace ovratest {

template <class K>
struct Sample;
template <>
struct Sample<ovra::Boolean> {
    static CORBA::Boolean get() { return true; }
};
template <>
struct Sample<ovra::Long> {
    static CORBA::Long get() { return 3; }
};
template <>
struct Sample<ovra::String> {
    static const char* get() { return "s"; }
};
template <class T, const CORBA::TypeCode_ptr* TC>
struct Sample<ovra::Value<T, TC>> {
    static T* get() { return nullptr; }
};
template <class S, const CORBA::TypeCode_ptr* TC>
struct Sample<ovra::Sequence<S, TC>> {
    static const S& get() {
        static const S empty;
        return empty;
    }
};

}  // namespace ovratest
