#pragma once

#include <string>
#include <vector>

namespace schematest {

enum class ObjectKind { Table, View, Procedure, Trigger };

struct ExpectedObject {
    std::string name;
    ObjectKind kind;
    // Tables and views: the columns the module names. Procedures: the output columns the
    // reports read. Triggers: the table the trigger belongs to.
    std::vector<std::string> columns;
};

const std::vector<ExpectedObject>& expectedObjects();

}  // namespace schematest
