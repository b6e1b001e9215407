#pragma once
// The registration of every replicated class and compound type, in the one
// order both ends of a connection share: the order of the table in
// net_class_registry.cpp fixes each class's index on the wire. The table
// also says which classes a level file may create.
//
// Classes of higher layers (modes, map objects, bots) hand in their
// registration with setNetClassRegistration before register_orvane_net_classes
// runs. A class whose registration is not there yet is still registered in
// its place, under its name and super class, as a class nothing can
// construct: the indices of the classes after it stay the same, a level line
// naming it is refused, and a peer that sends one is refused.

#include <cstdint>

namespace orvane
{

class type_database;

using NetClassRegistration = void (*)(type_database& db);

// "Point" for vec2 and "Rect" for Rect.
void register_orvane_net_types(type_database& db);
// The compound types, then every class of the table in order.
void register_orvane_net_classes(type_database& db);

// Gives the class named name (a row of the table) its registration. A name
// that is not in the table is a programming error.
void setNetClassRegistration(const char* name, NetClassRegistration registration);

// True for the classes a level-file line may create: the game types and the
// objects that read their place from the line.
bool netClassHasLevelFileForm(const char* name);

// The table, for tests: the row's name, super class name and whether it takes
// a class index.
struct NetClassRow
{
    const char* name;
    const char* superName;
    bool indexed;
    bool levelFileForm;
};
uint32_t getNetClassRowCount();
const NetClassRow& getNetClassRow(uint32_t order);

} // namespace orvane
