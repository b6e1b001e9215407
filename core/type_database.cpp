/*
 * Keeps a descriptor for each registered class, holding its fields with their offsets and codecs,
 * its superclass and its state count, and streams objects field by field through these
 * descriptors. Registration runs as begin_class, then any number of add_public_slot or
 * add_empty_state calls, then end_class, with at most one class open at a time. Descriptors are
 * found by type record or by name, and indexed classes also by their position in registration
 * order. The dump prints the whole table through printf, with update statistics and field types.
 */
#include "core/type_database.h"

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"

#include <cstdio>

namespace orvane
{

// ---- Class descriptors --------------------------------------------------------

type_database::type_rep::type_rep() : functions(0)
{
}

// Only this descriptor's own fields are written, not its superclass's, in the field table's
// iteration order. A compound field recurses into its own descriptor. The first field that fails
// ends the walk with false.
bool type_database::type_rep::write(bit_stream& stream, const void* value) const
{
    const uint8_t* const base = static_cast<const uint8_t*>(value);
    for(auto item = fields.table.first(); item.is_valid(); ++item)
    {
        const field_rep& field = *item.value();
        const void* const address = base + field.offset;
        const bool written = field.compound_type != nullptr ? field.compound_type->write(stream, address)
                                                            : field.write_function(stream, address);
        if(!written)
            return false;
    }
    return true;
}

// Mirrors write in the same order. On a failure, the fields before it have already been
// overwritten.
bool type_database::type_rep::read(bit_stream& stream, void* value) const
{
    uint8_t* const base = static_cast<uint8_t*>(value);
    for(auto item = fields.table.first(); item.is_valid(); ++item)
    {
        const field_rep& field = *item.value();
        void* const address = base + field.offset;
        const bool was_read = field.compound_type != nullptr ? field.compound_type->read(stream, address)
                                                             : field.read_function(stream, address);
        if(!was_read)
            return false;
    }
    return true;
}

// States wrap modulo 32: state 3 and state 35 both give 0x8, so they share one bit of a mask.
static uint32_t state_bit(uint32_t state)
{
    return 1u << (state % 32);
}

// Walks this class and then each superclass, writing only the fields whose state bit is set in
// mask. It does not stop at a failure. The result holds the bits of the states that did not go
// out, and 0 means every selected field was written.
uint32_t type_database::type_rep::write_object_fields(bit_stream& stream, const void* object, uint32_t mask) const
{
    const uint8_t* const base = static_cast<const uint8_t*>(object);
    uint32_t failed_mask = 0;
    for(const type_rep* walk = this; walk != nullptr; walk = walk->super)
    {
        for(auto item = walk->fields.table.first(); item.is_valid(); ++item)
        {
            const field_rep& field = *item.value();
            if(!(mask & state_bit(field.state)))
                continue;
            ORVANE_LOG("replicant_connection", "dirty state %d(%s)", int(field.state), field.name.c_str());
            const void* const address = base + field.offset;
            const bool written = field.compound_type != nullptr ? field.compound_type->write(stream, address)
                                                                : field.write_function(stream, address);
            // Some codecs (bool, ranged values) report success whatever the
            // stream did; the sticky flag tells that the field did not go out,
            // and its state must stay dirty rather than be lost.
            if(!written || stream.was_error_detected())
                failed_mask |= state_bit(field.state);
        }
    }
    return failed_mask;
}

// Uses the same walk and mask as write_object_fields, so the fields meet in the order they were
// written. Unlike the write, it stops at the first field that fails.
bool type_database::type_rep::read_object_fields(bit_stream& stream, void* object, uint32_t mask) const
{
    uint8_t* const base = static_cast<uint8_t*>(object);
    for(const type_rep* walk = this; walk != nullptr; walk = walk->super)
    {
        for(auto item = walk->fields.table.first(); item.is_valid(); ++item)
        {
            const field_rep& field = *item.value();
            if(!(mask & state_bit(field.state)))
                continue;
            void* const address = base + field.offset;
            const bool was_read = field.compound_type != nullptr ? field.compound_type->read(stream, address)
                                                                 : field.read_function(stream, address);
            if(!was_read)
                return false;
        }
    }
    // A field whose codec always succeeds leaves a short update visible only
    // through the stream's flag.
    return !stream.was_error_detected();
}

// ---- Registration ---------------------------------------------------------------

type_database::type_database(context* engine_context)
    : _string_map(engine_context->get_string_table()), _function_table(0), _context(engine_context),
      _type_table(0), _current_class(nullptr)
{
}

type_database::~type_database()
{
    // Every descriptor is in the class table; the other tables only refer to them.
    for(auto item = _class_table.table.first(); item.is_valid(); ++item)
        delete *item.value();
}

// The state count starts from the superclass's, so the subclass's count covers the inherited
// states. The superclass is looked up by type record, so one that is not yet registered leaves
// super null and its fields are never walked.
void type_database::begin_class(const char* name, type_record const* type, type_record const* super_type,
                                bool indexed)
{
    printf("beginning class %s - type = %p, super = %p\n", name, static_cast<const void*>(type),
           static_cast<const void*>(super_type));
    core_assert(_current_class == 0);

    type_rep* const the_type = new(__FILE__, __LINE__) type_rep;
    the_type->state_count = 0;
    if(indexed)
    {
        // Indexed classes are numbered 0, 1, 2 in registration order; a class that is not indexed
        // gets -1.
        the_type->class_index = int32_t(_indexed_classes.size());
        _indexed_classes.push_back(the_type);
    }
    else
        the_type->class_index = -1;
    the_type->name = static_to_indexed_string(name);
    the_type->type = type;
    the_type->kind = 1;

    type_rep* const super = find_type(super_type);
    the_type->super = super;
    if(super != nullptr)
        the_type->state_count = super->state_count;

    _current_class = the_type;
    _add_type(the_type);
}

// The local view deliberately shadows the member name, so the assertion reads through the view.
// The name must not be registered yet; the descriptor then goes into both the name table and the
// type-record table.
void type_database::_add_type(type_rep* the_type)
{
    // Answers "is this name taken" over the class table for the check below.
    struct class_table_view
    {
        const dictionary<type_rep*>& classes;
        bool find(const indexed_string& name) const { return classes.table.find(name).is_valid(); }
    };
    const class_table_view _class_table{this->_class_table};
    core_assert(!_class_table.find(the_type->name));

    this->_class_table.table.insert(the_type->name, the_type);
    _type_table.insert(the_type->type, the_type);
}

void type_database::add_public_slot(const char* name, uint64_t offset, type_record const* type,
                                    type_rep* compound_type, write_function_type write_function,
                                    read_function_type read_function, uint32_t state)
{
    core_assert(_current_class != 0);
    printf("  -adding field %s - offset = %ld, type = %p\n", name, long(offset), static_cast<const void*>(type));

    field_rep field;
    field.name = static_to_indexed_string(name);
    field.type = type;
    // The offset is narrowed to 32 bits here.
    field.offset = uint32_t(offset);
    field.compound_type = compound_type;
    field.write_function = write_function;
    field.read_function = read_function;
    field.state = state;

    // Registers the field's state before the field itself, so the class's state count always
    // covers every field.
    add_empty_state(state);
    _current_class->fields.table.insert(field.name, field);
}

// state_count stays one past the highest state seen: a class with count 2 that receives state 4
// moves to 5, while state 1 leaves it at 2.
void type_database::add_empty_state(uint32_t state)
{
    core_assert(_current_class != 0);
    if(state >= _current_class->state_count)
        _current_class->state_count = state + 1;
}

void type_database::end_class()
{
    core_assert(_current_class != 0);
    _current_class = nullptr;
}

// ---- Lookups ----------------------------------------------------------------------

type_database::type_rep* type_database::find_type(type_record const* type)
{
    // An absent key yields a null value pointer, which becomes a null descriptor.
    type_rep* const* const found = _type_table.find(type).value();
    return found != nullptr ? *found : nullptr;
}

type_database::type_rep* type_database::find_type(const indexed_string& name)
{
    type_rep* const* const found = _class_table.table.find(name).value();
    return found != nullptr ? *found : nullptr;
}

type_database::type_rep* type_database::find_type(const char* text)
{
    // Builds an indexed_string from the context's string table and then looks the class up by
    // name.
    return find_type(indexed_string(_context->get_string_table(), text));
}

type_database::type_rep* type_database::get_indexed_class(uint32_t index) const
{
    // index must be below the number of indexed classes.
    core_assert(index < get_indexed_class_count());
    return _indexed_classes[index];
}

// ---- Class table dump -------------------------------------------------------------

void type_database::dump()
{
    printf("----- Class Table -----\n");
    printf("%d classes registered.\n", int(_class_table.table.size()));
    for(auto item = _class_table.table.first(); item.is_valid(); ++item)
    {
        const type_rep* const the_type = *item.value();
        printf("class %s : %s (%p)\n", the_type->name.c_str(),
               the_type->super != nullptr ? the_type->super->name.c_str() : "",
               static_cast<const void*>(the_type->type));
        // The partial line is printed only below an initial line: a class
        // whose objects were only ever partially updated shows neither.
        if(the_type->initial_update_count != 0)
        {
            // Prints the average bits per update, which is the total bits divided by the count;
            // the test above keeps the division away from zero.
            printf("  initial update count %d, avg initial bit size: %g\n", int(the_type->initial_update_count),
                   double(the_type->initial_update_bits) / double(the_type->initial_update_count));
            if(the_type->partial_update_count != 0)
                printf("  partial update count %d, avg partial update bit size: %g\n",
                       int(the_type->partial_update_count),
                       double(the_type->partial_update_bits) / double(the_type->partial_update_count));
        }
        for(auto field = the_type->fields.table.first(); field.is_valid(); ++field)
            dump_field(*field.value());
        // Checks that each class can be found again under its own name, and prints an error when
        // it cannot.
        if(!_class_table.table.find(the_type->name).is_valid())
            printf("  ERROR - LOOKUP FAIL for %s.\n", the_type->name.c_str());
    }
}

void type_database::dump_field(const field_rep& field)
{
    printf("  %s - offset = %d - type = %p  ", field.name.c_str(), int(field.offset),
           static_cast<const void*>(field.type));
    dump_type(field.type);
    printf("\n");
}

// A numeric type prints its range: "int{-1..15}", "uint{0..4}", "float32".
static void dump_numeric_type(type_record const* type)
{
    const numeric_record* const numeric = type->numeric;
    // The upper bound is min_value plus value_range in unsigned 32-bit arithmetic. For min -1 and
    // range 16, the sum wraps to 15 and prints "int{-1..15}". A float of size 4 prints "float32".
    // A numeric type that is neither integer nor float prints nothing.
    if(numeric->is_integer)
        printf("%sint{%d..%u}", numeric->is_signed ? "" : "u", int(numeric->min_value),
               unsigned(uint32_t(numeric->min_value) + numeric->value_range));
    else if(numeric->is_float)
        printf("float%ld", long(type->size * 8));
}

// The checks run in a fixed order: null, container, numeric, registered class, pointer. A
// container prints its value type followed by its key type in brackets. A pointer to an
// unregistered type prints a bare "*". Any other type prints nothing.
void type_database::dump_type(type_record const* type)
{
    if(type == nullptr)
    {
        printf("<null>");
        return;
    }
    if(type->is_container)
    {
        dump_type(type->container->value_type);
        printf("[");
        dump_type(type->container->key_type);
        printf("]");
        return;
    }
    if(type->is_numeric)
    {
        dump_numeric_type(type);
        return;
    }
    if(const type_rep* const registered = find_type(type))
    {
        printf("%s", registered->name.c_str());
        return;
    }
    if(type->is_pointer)
    {
        const type_rep* const pointee = find_type(type->pointer->pointee_type);
        printf("*%s", pointee != nullptr ? pointee->name.c_str() : "");
    }
}

} // namespace orvane
