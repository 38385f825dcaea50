/*
 * Turns the script system's numeric codes into the names its log prints. Each public function
 * hands its own table and fallback to Lookup, which scans the rows for an equal value. The results
 * are string literals, so callers must not free them, and no state is kept between calls.
 */
#include "engine/script/machine/script_types.h"

#include <cstddef>

namespace
{

struct NamedValue
{
    int32_t value;
    const char* name;
};

// Stored in the order the log has always searched them; every row is looked at.
const NamedValue VALUE_TYPE_NAMES[] = {
    {1, "ERROR"},         {2, "INT"},          {3, "FLOAT"},      {4, "STRING"},     {5, "RESOURCEID"},
    {6, "BOOLEAN"},       {7, "IDENT"},        {8, "IDENT STRUCT"}, {10, "VAR IDENT"}, {9, "TABLE IDENT"},
    {11, "TABLE STRING"}, {12, "VAR STRING"},  {13, "VAR"},       {14, "ARRAY"},     {15, "DUMMY"},
    {16, "ANY"},          {0, "UNKNOWN"},
};

// Row 9 has the same text as the fallback of InterpreterErrorName, so 9 and an outside value such
// as 12 read alike.
const NamedValue ERROR_NAMES[] = {
    {0, "NO ERROR"},        {1, "STACK OVERFLOW"}, {2, "STACK_UNDERFLOW"}, {3, "STACK_INVALIDTYPE"},
    {4, "INVALID OPCODE"},  {5, "DIVISION ERROR"}, {6, "VARIABLE ERROR"},  {7, "PARAMETER ERROR"},
    {8, "GENERIC ERROR"},   {9, "UNKNOWN ERROR"},
};

const NamedValue STATE_NAMES[] = {
    {0, "ACTIVE"},         {1, "PASSIVE"},       {2, "DONE"},          {3, "ERROR"},
    {4, "FREE"},           {5, "PROTECTED"},     {6, "PS_PLAN"},       {7, "PS_CTXSW"},
    {8, "PS_RUNSCENE"},    {9, "PS_CALLSCENE"},  {10, "PS_RETURNSCENE"}, {11, "PS_ADDOBJECT"},
    {12, "PS_HIDEOBJECT"}, {13, "PS_NEWGAME"},   {14, "PS_LOADGAME"},  {16, "PS_CALL"},
    {17, "PS_CALLNOWAIT"}, {18, "PS_SETONMOUSE"}, {19, "PS_IMPORT"},   {21, "PS_NOP"},
    {22, "PS_SKIPPED"},
};

// Keys are single bits but are matched by equality, so a combined 3 (RUN and STOP) finds no row.
const NamedValue HANDLER_NAMES[] = {
    {1, "RUN"},         {2, "STOP"},        {4, "USE"},           {8, "USEMOUSE"},      {16, "USEWITH"},
    {32, "INFO"},       {64, "INFOMOUSE"},  {128, "INFOWITH"},    {256, "TRAPIN"},      {512, "TRAPOUT"},
    {1024, "ONKEY"},    {2048, "EVENT"},    {4096, "EVENTMOUSE"}, {8192, "EVENTWITH"},  {16384, "MOUSEMOVE"},
    {32768, "MOUSEIN"}, {65536, "MOUSEOUT"},
};

// N comes from the array itself, so a new row needs no count changed. Values are unique within
// each table, so row order does not affect the result.
template <size_t N> const char* Lookup(const NamedValue (&table)[N], int32_t value, const char* missing)
{
    for (const NamedValue& row : table)
        if (row.value == value)
            return row.name;
    return missing;
}

} // namespace

const char* ValueTypeName(int32_t type)
{
    return Lookup(VALUE_TYPE_NAMES, type, "UNKNOWN");
}

const char* InterpreterErrorName(int32_t error)
{
    return Lookup(ERROR_NAMES, error, "UNKNOWN ERROR");
}

const char* ProcessStateName(int32_t state)
{
    return Lookup(STATE_NAMES, state, "unknown");
}

const char* HandlerKindName(uint32_t kind)
{
    // 65536 is the highest key; whatever passes the test fits int32_t, so the cast keeps its
    // value. 0 passes too and gets null from the lookup.
    return kind > 65536 ? nullptr : Lookup(HANDLER_NAMES, static_cast<int32_t>(kind), nullptr);
}
