#pragma once
// The receiving side of calls made at a distance. A class that accepts remote
// calls or journaled entry points derives from functor_callable (as its second
// base), registers in its constructor the methods that may be called, and
// overrides _call to decide what happens to a packaged call: a connection
// queues it for its peer, the journal records it and runs it at once.
//
// Each registered method gets a number, its position in the order of
// registration on that object counted from 0. A base class's constructor runs
// first, so its methods take the low numbers. The number, never the hash, is
// what goes on the wire and into the journal; both ends build the same class
// and so agree on the numbers without exchanging them.
//
// Registration, calls and lookups happen on the main thread only; nothing here
// locks.

#include "core/array.h"
#include "core/core_assert.h"
#include "core/functor.h"
#include "core/memory_functions.h"
#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

// One registered method: the factory of its empty functors (which carries its
// hash) and its number.
struct callable_record
{
    functor_creator* creator;
    uint32_t index;
};

// The process-wide creator of each registered method. A creator is immutable
// and belongs to a method, not to a receiver, so every registry that registers
// one method shares one creator, made at the method's first registration and
// kept until the process ends. A server that opens and closes connections
// therefore makes no new creators after the first connection of each class.
// The list is per member-pointer type, compared by exact member pointer (two
// virtual methods of unrelated classes can have identical pointer bytes).
template <class M> class shared_functor_creator
{
public:
    static functor_creator* find_or_make(M method)
    {
        for(shared_functor_creator* walk = _head; walk; walk = walk->_next)
            if(walk->_creator._method == method)
                return &walk->_creator;
        _head = new(__FILE__, __LINE__) shared_functor_creator(method, _head);
        return &_head->_creator;
    }

private:
    shared_functor_creator(M method, shared_functor_creator* next) : _creator(method), _next(next) {}

    functor_creator_decl<M> _creator;
    shared_functor_creator* _next;

    // Never freed: a creator outlives every table that refers to it.
    static inline shared_functor_creator* _head = nullptr;
};

class functor_callable
{
public:
    functor_callable() = default;
    // The copy gives every method the same number as its source; the creators
    // are shared.
    functor_callable(const functor_callable&) = default;
    functor_callable& operator=(const functor_callable&) = default;

    // Registers a method void (T::*)(A...) of the receiving class, virtual or
    // not, and returns its number. Registering two methods with one hash on one
    // object (the same method twice, or two whose pointers hash alike) is a
    // programming error.
    template <class M> uint32_t register_callable(M method)
    {
        callable_record the_record;
        the_record.creator = shared_functor_creator<M>::find_or_make(method);
        for(uint32_t i = 0; i < _methods.size(); i++)
            core_assert(_methods[i].creator->_functor_hash != the_record.creator->_functor_hash);
        the_record.index = _methods.size();
        _methods.push_back(the_record);
        return the_record.index;
    }

    // Packages the call and hands it to this receiver's _call. The functor is
    // released on return (also when _call throws) unless _call kept a
    // reference of its own.
    template <class T, class... A>
    void call(void (T::*method)(A...), typename deref<A>::reference_type... arguments)
    {
        ref_ptr<functor> the_functor = call_prepare(method, arguments...);
        _call(the_functor);
    }

    // Packages a call bound to a method but to no receiver, so that one
    // allocation and one argument copy can be handed to many receivers with
    // call_prepared. Each receiver looks the method up in its own table.
    template <class T, class... A>
    static ref_ptr<functor> call_prepare(void (T::*method)(A...), typename deref<A>::reference_type... arguments)
    {
        using functor_type = functor_decl<void (T::*)(A...)>;
        functor_type* const prepared = new(__FILE__, __LINE__) functor_type(method);
        ref_ptr<functor> the_functor(prepared);
        prepared->set(arguments...);
        return the_functor;
    }

    void call_prepared(ref_ptr<functor>& the_functor) { _call(the_functor); }

    // The record whose creator carries hash, or null. Linear: a table holds a
    // few dozen methods at most.
    const callable_record* find_callable(uint32_t hash) const
    {
        for(const callable_record& record : _methods)
            if(record.creator->_functor_hash == hash)
                return &record;
        return nullptr;
    }

    // What this receiver does with a call.
    virtual void _call(ref_ptr<functor>& the_functor) = 0;

protected:
    // Not virtual: a receiver is destroyed through its own class, never
    // through this base.
    ~functor_callable() = default;

    // Record i has index i; records are only appended, so a number never
    // changes during the object's life. Lives as long as the receiver.
    array<callable_record> _methods;
};

} // namespace orvane
