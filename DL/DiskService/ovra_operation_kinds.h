// The vocabulary of the generated DiskServiceMgr operation table
// (DiskServiceMgrOperations.hh, written from the IDL at build time): one
// tag per IDL parameter kind, each knowing its C++ argument type, its type
// code and how to put a copy of an argument into an Any.
#pragma once

#include <cstddef>

#include <omniORB4/CORBA.h>

#include "DiskService.hh"
#include "Framework.hh"

namespace ovra {

enum class Raises { None, Service, ServiceAndIllegalArgument };
enum class ArgKind { Void, Boolean, Long, String, Value, Sequence };

template <class... P>
struct ParamList {
    static constexpr std::size_t size = sizeof...(P);
};

// One argument or result as request information keeps it: what the caller
// passed, never owned. Scalars are kept by value so that a temporary
// argument cannot dangle.
struct ArgSlot {
    const void* pointer = nullptr;
    CORBA::Long scalar = 0;
};

// Puts an encoded copy of `source` into `target`, so that later changes to
// the caller's value do not show through. A value that cannot be encoded
// leaves `target` empty.
void insert_encoded(CORBA::Any& target, const CORBA::Any& source);

struct Void {
    static constexpr ArgKind kind = ArgKind::Void;
    static CORBA::TypeCode_ptr type_code() { return CORBA::_tc_void; }
    static void insert(CORBA::Any&, const ArgSlot&) {}
};

struct Boolean {
    static constexpr ArgKind kind = ArgKind::Boolean;
    using in_type = CORBA::Boolean;
    using reply_type = CORBA::Boolean;
    static CORBA::TypeCode_ptr type_code() { return CORBA::_tc_boolean; }
    static ArgSlot erase(in_type v) { return {nullptr, v ? 1 : 0}; }
    static void insert(CORBA::Any& a, const ArgSlot& s) { a <<= CORBA::Any::from_boolean(s.scalar != 0); }
};

struct Long {
    static constexpr ArgKind kind = ArgKind::Long;
    using in_type = CORBA::Long;
    using reply_type = CORBA::Long;
    static CORBA::TypeCode_ptr type_code() { return CORBA::_tc_long; }
    static ArgSlot erase(in_type v) { return {nullptr, v}; }
    static void insert(CORBA::Any& a, const ArgSlot& s) { a <<= s.scalar; }
};

struct String {
    static constexpr ArgKind kind = ArgKind::String;
    using in_type = const char*;
    using reply_type = const char*;
    static CORBA::TypeCode_ptr type_code() { return CORBA::_tc_string; }
    static ArgSlot erase(in_type v) { return {v, 0}; }
    // A NULL string goes out as "" (the ORB aborts on NULL), so it reads so.
    static void insert(CORBA::Any& a, const ArgSlot& s) {
        const char* text = static_cast<const char*>(s.pointer);
        a <<= (text ? text : "");
    }
};

template <class T, const CORBA::TypeCode_ptr* TC>
struct Value {
    static constexpr ArgKind kind = ArgKind::Value;
    using type = T;
    using in_type = T*;
    using reply_type = T*;
    static CORBA::TypeCode_ptr type_code() { return *TC; }
    static ArgSlot erase(in_type v) { return {v, 0}; }
    static void insert(CORBA::Any& a, const ArgSlot& s) {
        // Encoded even when nil: an Any holding a plain nil value cannot be
        // read back in omniORB, an encoded null value can.
        CORBA::Any shared;
        shared <<= static_cast<T*>(const_cast<void*>(s.pointer));
        insert_encoded(a, shared);
    }
};

template <class S, const CORBA::TypeCode_ptr* TC>
struct Sequence {
    static constexpr ArgKind kind = ArgKind::Sequence;
    using type = S;
    using in_type = const S&;
    using reply_type = const S&;
    static CORBA::TypeCode_ptr type_code() { return *TC; }
    static ArgSlot erase(in_type v) { return {&v, 0}; }
    static void insert(CORBA::Any& a, const ArgSlot& s) {
        CORBA::Any shared;
        shared <<= *static_cast<const S*>(s.pointer);
        insert_encoded(a, shared);
    }
};

}  // namespace ovra
