#pragma once
// Intrusive shared ownership. A reference-counted class derives from
// ref_object (always as its first base) and carries its own count of strong
// holders and the head of the list of weak references aimed at it; no control
// block is ever allocated.
//
//   ref_ptr<T>   owns one unit of the pointee's count; the last one to let go
//                deletes the object through destroy_self.
//   safe_ptr<T>  owns nothing: it is itself a node of the object's weak list,
//                and reads null once the object has been destroyed, however
//                its life ended (last strong reference, delete, end of scope).
//
// Counts and lists are plain data: an object and every pointer to it belong to
// one thread at a time.
//
// An object that a ref_ptr ever holds must live in its own guarded-heap block
// (made by new) and nobody else may delete it. A member or local object must
// never be held by a ref_ptr: taking and dropping one reference would delete it.

#include "core/core_assert.h"

#include <cstdint>

namespace orvane
{

class safe_object_ref;

class ref_object
{
public:
    ref_object() : _safe_ref_head(nullptr), _ref_count(0) {}

    // The count and the weak references belong to the object they were taken
    // on: a copy starts fresh, and assignment keeps the target's own.
    ref_object(const ref_object&) : _safe_ref_head(nullptr), _ref_count(0) {}
    ref_object& operator=(const ref_object&) { return *this; }

    // Runs after every derived destructor, so weak pointers still see the
    // object while those run and read null only from here on.
    virtual ~ref_object();

    void inc_ref() { _ref_count++; }
    // Dropping the last strong reference destroys the object inside this call.
    void dec_ref()
    {
        if(--_ref_count == 0)
            destroy_self();
    }

    // Deletes the object; the storage goes back to the guarded heap.
    virtual void destroy_self() { delete this; }

private:
    friend class safe_object_ref;
    // Read-only diagnostic access for checkers of the count and the weak list.
    friend struct ref_object_inspector;

    safe_object_ref* _safe_ref_head;
    int32_t _ref_count;
};

// One strong reference. While _object is not null, this holder accounts for
// exactly one unit of its count. Every operation accepts null.
class ref_object_ref
{
public:
    ref_object_ref(ref_object* object = nullptr) : _object(object) { inc_ref(); }
    ref_object_ref(const ref_object_ref& other) : ref_object_ref(other._object) {}
    ~ref_object_ref() { dec_ref(); }

    ref_object_ref& operator=(const ref_object_ref& other)
    {
        set(other._object);
        return *this;
    }

    // The new reference is taken before the old one is dropped, and the holder
    // points at the new object before the old one can be destroyed: assigning
    // the object already held, or one that only the old object kept alive,
    // never touches a destroyed object.
    void set(ref_object* object)
    {
        if(object)
            object->inc_ref();
        ref_object* const old = _object;
        _object = object;
        if(old)
            old->dec_ref();
    }

    void inc_ref()
    {
        if(_object)
            _object->inc_ref();
    }
    // Leaves _object as it is: only the destructor and set call this.
    void dec_ref()
    {
        if(_object)
            _object->dec_ref();
    }

    ref_object* get_object() const { return _object; }

private:
    ref_object* _object;
};

// One node of an object's weak-reference list. Three states: null (_object
// null, not linked), registered (linked into its object's list), cleared (its
// object was destroyed: all three fields null, which behaves exactly as null).
class safe_object_ref
{
public:
    safe_object_ref() : _object(nullptr), _prev(nullptr), _next(nullptr) {}
    safe_object_ref(ref_object* object) : _object(object), _prev(nullptr), _next(nullptr)
    {
        register_reference();
    }
    safe_object_ref(const safe_object_ref& other) : safe_object_ref(other._object) {}
    ~safe_object_ref() { unregister_reference(); }

    safe_object_ref& operator=(const safe_object_ref& other)
    {
        set(other._object);
        return *this;
    }

    // Re-aiming at the object already watched moves the node to the list head.
    void set(ref_object* object)
    {
        unregister_reference();
        _object = object;
        register_reference();
    }

    // Links the node in at the head of its object's list; the list is in
    // reverse order of registration.
    void register_reference()
    {
        if(!_object)
            return;
        _next = _object->_safe_ref_head;
        if(_next)
            _next->_prev = this;
        _prev = nullptr;
        _object->_safe_ref_head = this;
    }

    // Unlinks the node; _object and the node's own links keep their values.
    void unregister_reference()
    {
        if(!_object)
            return;
        if(_prev)
            _prev->_next = _next;
        else
            _object->_safe_ref_head = _next;
        if(_next)
            _next->_prev = _prev;
    }

    ref_object* get_object() const { return _object; }

private:
    friend class ref_object;
    friend struct ref_object_inspector;

    ref_object* _object;
    safe_object_ref* _prev;
    safe_object_ref* _next;
};

inline ref_object::~ref_object()
{
    core_assert(_ref_count == 0);
    // The head is left as it is: the object is going away.
    for(safe_object_ref* walk = _safe_ref_head; walk;)
    {
        safe_object_ref* const next = walk->_next;
        walk->_object = nullptr;
        walk->_prev = nullptr;
        walk->_next = nullptr;
        walk = next;
    }
}

// Strong pointer over T, a class whose first base is ref_object. The access
// operators do not check for null: test is_valid first where it may be empty.
template <class T> class ref_ptr
{
public:
    ref_ptr() {}
    ref_ptr(T* object) : _ref(object) {}
    ref_ptr(const ref_ptr& other) : _ref(other._ref) {}

    ref_ptr& operator=(T* object)
    {
        _ref.set(object);
        return *this;
    }
    ref_ptr& operator=(const ref_ptr& other)
    {
        _ref.set(other._ref.get_object());
        return *this;
    }

    T* operator->() const { return get_pointer(); }
    operator T*() const { return get_pointer(); }
    T* get_pointer() const { return static_cast<T*>(_ref.get_object()); }

    bool is_valid() const { return _ref.get_object() != nullptr; }
    bool is_null() const { return _ref.get_object() == nullptr; }

private:
    ref_object_ref _ref;
};

// Weak pointer over T, a class whose first base is ref_object. Reads null once
// the object is destroyed; that possibility is the reason to test is_valid
// before every use.
template <class T> class safe_ptr
{
public:
    safe_ptr() {}
    safe_ptr(T* object) : _ref(object) {}
    safe_ptr(const safe_ptr& other) : _ref(other._ref) {}

    safe_ptr& operator=(T* object)
    {
        _ref.set(object);
        return *this;
    }
    safe_ptr& operator=(const safe_ptr& other)
    {
        _ref.set(other._ref.get_object());
        return *this;
    }

    T* operator->() const { return get_pointer(); }
    operator T*() { return get_pointer(); }
    operator T*() const { return get_pointer(); }
    T* get_pointer() const { return static_cast<T*>(_ref.get_object()); }

    bool is_valid() const { return _ref.get_object() != nullptr; }
    bool is_null() const { return _ref.get_object() == nullptr; }

private:
    safe_object_ref _ref;
};

} // namespace orvane
