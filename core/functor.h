#pragma once
// One call of one member function captured as an object: which method, and
// the values of all its arguments. A functor writes its argument values to a
// bit_stream, reads them back from one, and performs the call on a target.
// Remote calls and journaled entry points both travel as functors.
//
// Wire form of a functor: the value codecs of its argument types, in
// declaration order, concatenated with no count, tag or separator. The method
// number in front of it is written by the caller (connection or journal); the
// reader knows the argument types from that number.
//
// The codecs `bool write(bit_stream&, const T&)` and `bool read(bit_stream&, T&)`
// live in namespace orvane and are found through the bit_stream argument, so
// a file that builds functors includes the codec headers for its argument
// types.
//
// Functors belong to the main thread: their reference count is not atomic.

#include "core/bit_stream.h"
#include "core/hash.h"
#include "core/memory_functions.h"
#include "core/ref_object.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvane
{

// How an argument of parameter type T is handed to `set` and to
// functor_callable::call: small plain values (numbers, flags, ranged values)
// by value, everything else (strings, arrays, reference pointers) by const
// reference. value_type is what a functor stores: T without reference or const.
template <class T> struct deref
{
    using value_type = std::remove_cvref_t<T>;
    using reference_type =
        std::conditional_t<std::is_trivially_copyable_v<value_type> && sizeof(value_type) <= sizeof(uint64_t),
                           value_type, const value_type&>;
};

// The abstract call. Made on the guarded heap and held through
// ref_ptr<functor>; the last holder deletes it.
class functor : public ref_object
{
public:
    functor() : _functor_hash(0) {}

    // Reads the argument values in declaration order, stopping at the first
    // codec that fails or leaves the stream's error flag raised. False means
    // the functor must not be dispatched: the stream ran out or carried a
    // value its codec refused. Members not reached keep their values, so the
    // object stays whole and can be destroyed.
    virtual bool _read(bit_stream& stream) = 0;
    // Writes every argument value in declaration order and changes nothing.
    // All codecs run, so the bits always follow the reader's layout. True when
    // every codec accepted its value and the stream had room for all of them.
    virtual bool _write(bit_stream& stream) const = 0;
    // Calls the method on target, which must point to an object of the
    // method's class (or of a class derived from it at the same address).
    virtual void dispatch(void* target) = 0;

    // Identity of the called method inside this process: hash_method of its
    // member pointer. Never leaves the process.
    uint32_t _functor_hash;
};

template <class M> class functor_decl;

// One functor type per member-function type void (C::*)(A...). Two methods
// with the same class and parameter list share the type and differ only in
// _method and _functor_hash.
template <class C, class... A> class functor_decl<void (C::*)(A...)> : public functor
{
public:
    using method_type = void (C::*)(A...);
    using arguments_type = std::tuple<typename deref<A>::value_type...>;

    // Every argument member starts in its type's default state; numbers and
    // flags start at 0, so a functor read from a short stream never holds
    // indeterminate values.
    explicit functor_decl(method_type method) : _method(method), _arguments()
    {
        _functor_hash = hash_method(method);
    }

    // Stores a copy of each argument in declaration order; a ref_ptr member
    // takes a reference of its own.
    void set(typename deref<A>::reference_type... values)
    {
        assign(std::index_sequence_for<A...>(), values...);
    }

    bool _read(bit_stream& stream) override { return read_all(stream, std::index_sequence_for<A...>()); }

    bool _write(bit_stream& stream) const override
    {
        return write_all(stream, std::index_sequence_for<A...>());
    }

    // The language's own call through the member pointer, so a virtual method
    // runs the override of the target's dynamic class. A parameter declared by
    // value receives a temporary copy of the member; a reference parameter
    // binds to the member itself, so what the method changes stays here.
    void dispatch(void* target) override { call_with(static_cast<C*>(target), std::index_sequence_for<A...>()); }

    method_type _method;

private:
    template <std::size_t... I, class... V> void assign(std::index_sequence<I...>, const V&... values)
    {
        ((std::get<I>(_arguments) = values), ...);
    }

    template <std::size_t... I> bool read_all(bit_stream& stream, std::index_sequence<I...>)
    {
        // Some codecs (a flag, for one) report success on a short stream and
        // leave the shortage to the sticky flag.
        return ((read(stream, std::get<I>(_arguments)) && !stream.was_error_detected()) && ...);
    }

    template <std::size_t... I> bool write_all(bit_stream& stream, std::index_sequence<I...>) const
    {
        bool all_written = true;
        ((all_written = write(stream, std::get<I>(_arguments)) && all_written), ...);
        return all_written && !stream.was_error_detected();
    }

    template <std::size_t... I> void call_with(C* target, std::index_sequence<I...>)
    {
        (target->*_method)(std::get<I>(_arguments)...);
    }

    arguments_type _arguments;
};

// The abstract factory of empty functors for one method. Holds no count: the
// registry decides its lifetime.
class functor_creator
{
public:
    virtual functor* create() = 0;
    virtual ~functor_creator() = default;

    // The same value as in every functor this creator makes.
    uint32_t _functor_hash = 0;
};

template <class M> class functor_creator_decl : public functor_creator
{
public:
    explicit functor_creator_decl(M method) : _method(method) { _functor_hash = hash_method(method); }

    // A new empty functor for _method on the guarded heap, with count 0 and no
    // holder: the caller owns it.
    functor* create() override { return new(__FILE__, __LINE__) functor_decl<M>(_method); }

    M _method;
};

} // namespace orvane
