#pragma once
// Pointer and container facets of a type record. A type record may say that
// a value of its type refers to an instance of another type (pointer facet)
// or holds elements under keys (container facet). Only the general form
// exists: it describes a type as neither, and no type record attaches it, so
// every record's facet flags are clear and its facet references null. The
// facets are read only by the type database's dump.
//
// Include core/type_record.h rather than this file; it brings this one in and
// defines the records these refer to.
//
// Every operation takes the address of the described value (never a facet
// record) and is stored with its T erased, so one record layout serves all
// types. Key, element and pointee addresses point to values of the facet's
// key, value and pointee type; in the general form that type is empty_type.

#include <cstdint>

struct empty_type;

namespace orvane
{
class context;
struct type_record;

template <typename T>
type_record* get_global_type_record();

struct pointer_record
{
    // The declared type referred to.
    type_record* pointee_type;
    // Always 0; nothing reads it.
    uint32_t unused_word;
    // Makes the value refer to instance.
    void (*assign_instance)(void* value, void* instance);
    // The instance the value refers to, or null.
    void* (*dereference)(void* value);
    // The record of the instance actually referred to.
    type_record* (*get_real_pointee_type)(void* value);
};

struct container_record
{
    type_record* key_type;
    type_record* value_type;
    // Makes room for count elements; true when it succeeded.
    bool (*reserve)(void* value, uint32_t count, context* engine_context);
    // Stores a copy of element under key.
    void (*insert_key_value)(void* value, const void* key, const void* element, context* engine_context);
    // The element stored under key, created when missing.
    void* (*insert_key)(void* value, const void* key, context* engine_context);
    // The number of elements held.
    uint32_t (*size)(const void* value);
    // The element stored under key, or null.
    void* (*find_element)(void* value, const void* key);
};

// General form: T refers to nothing. No function reads or writes through its
// arguments.
template <typename T>
struct pointer_manipulator
{
    static void assign_instance(void* value, void* instance) {}
    static void* dereference(void* value) { return nullptr; }
    static type_record* get_real_pointee_type(void* value) { return get_global_type_record<empty_type>(); }
};

// General form: T holds nothing. No function reads or writes through its
// arguments.
template <typename T>
struct container_manipulator
{
    static bool reserve(void* value, uint32_t count, context* engine_context) { return false; }
    static void insert_key_value(void* value, const void* key, const void* element, context* engine_context) {}
    static void* insert_key(void* value, const void* key, context* engine_context) { return nullptr; }
    static uint32_t size(const void* value) { return 0; }
    static void* find_element(void* value, const void* key) { return nullptr; }
};

template <typename T>
struct pointer_record_instance : pointer_record
{
    pointer_record_instance()
    {
        pointee_type = get_global_type_record<empty_type>();
        unused_word = 0;
        assign_instance = &pointer_manipulator<T>::assign_instance;
        dereference = &pointer_manipulator<T>::dereference;
        get_real_pointee_type = &pointer_manipulator<T>::get_real_pointee_type;
    }
};

template <typename T>
struct container_record_instance : container_record
{
    container_record_instance()
    {
        key_type = get_global_type_record<empty_type>();
        value_type = get_global_type_record<empty_type>();
        reserve = &container_manipulator<T>::reserve;
        insert_key_value = &container_manipulator<T>::insert_key_value;
        insert_key = &container_manipulator<T>::insert_key;
        size = &container_manipulator<T>::size;
        find_element = &container_manipulator<T>::find_element;
    }
};

// The one pointer facet of T, built on the first call (thread-safe) and kept,
// unchanged and never destroyed, until the program ends.
template <typename T>
pointer_record* get_pointer_record_instance()
{
    static pointer_record_instance<T> instance;
    return &instance;
}

// The one container facet of T; built and kept like the pointer facet.
template <typename T>
container_record* get_container_record_instance()
{
    static container_record_instance<T> instance;
    return &instance;
}

} // namespace orvane
