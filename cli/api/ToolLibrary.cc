// The shared library of the tool's C API: its functions come whole from
// the chanbase_tool_api archive; this unit only gives the target a source.
