#pragma once
// The registry of the classes whose objects travel between game instances, and
// of the compound value types their fields use.
//
// Registration happens once, on the main thread, before any connection exists:
//
//   db->begin_class("Ship", get_global_type_record<Ship>(), get_global_type_record<MoveObject>(), true);
//   db->add_public_slot("mEnergy", member_at_zero, 3);   // T* of the member in a Ship at address 0
//   db->add_compound_slot("mBounds", bounds_at_zero, 4); // T registered earlier as a compound
//   db->add_empty_state(5);
//   db->end_class();
//
// A class is registered after its super class and after every compound type
// its fields use. Both ends of a connection register the same classes and
// fields in the same order: the order of the replicable classes is the class
// index on the wire, and the order of a class's fields is the order of its
// fields in an update.
//
// Lifetime: one database per process, owned by the application object, built
// over the engine context whose string table interns every class and field
// name (the context must outlive the database). Nothing is registered or
// removed after start-up; class descriptors live as long as the database.
// Main thread only; nothing is locked.

#include "core/array.h"
#include "core/base_type_io.h"
#include "core/context.h"
#include "core/dictionary.h"
#include "core/hash_table_array.h"
#include "core/hash_table_flat.h"
#include "core/indexed_string.h"
#include "core/type_record.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
struct function_record;

// Codecs of one field with its value type erased: they take the address of
// the field. They call the stream codec pair `write`/`read` of T, found by
// overloading where a field of T is registered; the library's own value
// types come with this header, other codecs (net_type_io.h, the game's) are
// included by the registering code.
template <typename T>
struct field_codec
{
    static bool write_field(bit_stream& stream, const void* field)
    {
        return write(stream, *static_cast<const T*>(field));
    }
    static bool read_field(bit_stream& stream, void* field) { return read(stream, *static_cast<T*>(field)); }
};

class type_database
{
public:
    using write_function_type = bool (*)(bit_stream& stream, const void* field);
    using read_function_type = bool (*)(bit_stream& stream, void* field);

    struct type_rep;

    // One replicated field of a class, stored by value in its class's fields.
    struct field_rep
    {
        indexed_string name;
        type_record const* type = nullptr;
        // Byte offset of the field in an object of the registering class.
        uint32_t offset = 0;
        // The descriptor of the field's type when it is a compound value;
        // the field is then written and read through it.
        type_rep* compound_type = nullptr;
        // Null for a compound field.
        write_function_type write_function = nullptr;
        read_function_type read_function = nullptr;
        // The dirty state whose mask bit (state mod 32) makes the field be sent.
        uint32_t state = 0;

        field_rep() = default;
        field_rep(const field_rep&) = default;
        field_rep& operator=(const field_rep&) = default;
    };

    // Carries nothing; the conversion table is never filled.
    struct type_conversion_info
    {
    };

    // A class descriptor. Made by begin_class on the guarded heap, freed with
    // the database.
    struct type_rep
    {
        type_rep();
        type_rep(const type_rep&) = delete;
        type_rep& operator=(const type_rep&) = delete;

        uint32_t kind = 1;
        indexed_string name;
        // Null when the super class is not registered.
        type_rep* super = nullptr;
        // The class's own fields in registration order (which is wire order);
        // the super classes' fields are not copied in.
        dictionary<field_rep> fields;
        // Never filled.
        hash_table_flat<indexed_string, function_record*> functions;
        // One more than the highest dirty state used by the class or a super
        // class; 0 when none.
        uint32_t state_count = 0;
        // Position among the replicable classes, or -1 when not replicable.
        int32_t class_index = -1;
        // Updates written for objects of this class, and their total bits.
        // An initial update carries the class index; every other is partial.
        // Added to by the replication layer.
        uint32_t initial_update_count = 0;
        uint32_t partial_update_count = 0;
        uint32_t initial_update_bits = 0;
        uint32_t partial_update_bits = 0;
        type_record const* type = nullptr;

        // A compound value is the concatenation of its own fields' codecs, in
        // registration order, with no header or count. value is the address
        // of the compound value. Both stop at the first field that fails and
        // return false.
        bool write(bit_stream& stream, const void* value) const;
        bool read(bit_stream& stream, void* value) const;

        // The fields of an object update: this class's fields, then its super
        // class's, and so on up (most-derived class first), each in
        // registration order, taking only the fields whose state bit
        // (state mod 32) is set in mask. object is the object's address; the
        // offsets of every class of the chain are taken from it (single
        // inheritance, bases at offset 0).
        //
        // Writing goes on past a field that fails and returns the mask of the
        // states whose write failed or left the stream's error flag set (0
        // when all went out); those states stay dirty for a later packet.
        uint32_t write_object_fields(bit_stream& stream, const void* object, uint32_t mask) const;
        // Reading stops at the first field that fails and returns false, as
        // it does when the stream's error flag is set at the end: the update
        // is malformed and the caller drops the connection.
        bool read_object_fields(bit_stream& stream, void* object, uint32_t mask) const;
    };

    // All tables start empty and no class is open.
    explicit type_database(context* engine_context);
    // Frees the class descriptors; the members go in reverse order.
    ~type_database();
    type_database(const type_database&) = delete;
    type_database& operator=(const type_database&) = delete;

    // Opens the registration of a class. name must be a static text: it is
    // interned by its address. A super_type that is not registered (such as
    // empty_type's record) gives a class with no super class. Replicable
    // classes take the next class index. The class can be found from here on.
    void begin_class(const char* name, type_record const* type, type_record const* super_type, bool indexed);

    // Adds a field of value type T, written and read by T's codec pair.
    // member is the address the field would have in an object of the open
    // class placed at address 0, so its numeric value is the field's offset.
    template <typename T>
    void add_public_slot(const char* name, T* member, uint32_t state)
    {
        add_public_slot(name, reinterpret_cast<uintptr_t>(member), get_global_type_record<T>(), nullptr,
                        &field_codec<T>::write_field, &field_codec<T>::read_field, state);
    }

    // Adds a field of compound type T, written and read through the
    // descriptor registered for T, which must exist already.
    template <typename T>
    void add_compound_slot(const char* name, T* member, uint32_t state)
    {
        type_rep* const compound_type = find_type(get_global_type_record<T>());
        core_assert(compound_type != 0);
        add_public_slot(name, uint32_t(reinterpret_cast<uintptr_t>(member)), get_global_type_record<T>(),
                        compound_type, nullptr, nullptr, state);
    }

    // The general form behind both. name must be a static text. Field names
    // are not checked for uniqueness.
    void add_public_slot(const char* name, uint64_t offset, type_record const* type, type_rep* compound_type,
                         write_function_type write_function, read_function_type read_function, uint32_t state);

    // Reserves dirty state `state` in the open class without adding a field.
    void add_empty_state(uint32_t state);

    void end_class();

    // Null when nothing is registered for the record.
    type_rep* find_type(type_record const* type);
    // Exact interned name: a name that differs only in letter case is not found.
    type_rep* find_type(const indexed_string& name);
    // Interns text in the context's string table for the lookup.
    type_rep* find_type(const char* text);

    // The number of replicable classes: class indices run from 0 to one below it.
    uint32_t get_indexed_class_count() const { return _indexed_classes.size(); }
    // index must be below get_indexed_class_count(); a class index read from
    // a peer is checked against the count before it comes here.
    type_rep* get_indexed_class(uint32_t index) const;

    indexed_string static_to_indexed_string(const char* text) { return _string_map.get(text); }

    // Prints the class table with the update statistics to standard output.
    void dump();
    void dump_field(const field_rep& field);
    void dump_type(type_record const* type);

private:
    void _add_type(type_rep* the_type);

    static_to_indexed_string_map _string_map;
    // Never filled.
    hash_table_flat<indexed_string, function_record*> _function_table;
    context* _context;
    hash_table_flat<type_record const*, type_rep*> _type_table;
    // Element i is the replicable class with class index i.
    array<type_rep*> _indexed_classes;
    // Every class by name, in registration order.
    dictionary<type_rep*> _class_table;
    // The class being registered; null outside a registration.
    type_rep* _current_class;
    // Never filled.
    hash_table_array<unsigned int, type_conversion_info> _type_conversion_table;
};

} // namespace orvane
