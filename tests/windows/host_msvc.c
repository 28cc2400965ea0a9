/* A host that binds Chanbase.dll and ChanbaseTool.dll through their
 * MSVC-format import libraries, linked by an MSVC-compatible linker with no
 * C runtime at all: the references to the exports are the symbols an MSVC
 * compiler makes of the headers' declarations. The exit code says which
 * step failed (0: none). */
#include "chanbase/Chanbase.h"
#ifdef CHANBASE_HOST_TOOL
#include "chanbase/ChanbaseTool.h"
#endif

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* No C runtime to zero a record with. */
static void Clear(void* p, size_t n) {
  volatile unsigned char* b = (volatile unsigned char*)p;
  while (n--) *b++ = 0;
}

/* A name with a quote, as the tool shows it: escaped, in text the tool's
 * DLL allocated and frees. */
static unsigned int RunTool(void) {
#ifdef CHANBASE_HOST_TOOL
  static const char want[] = "a\\\"b";
  char* text = 0;
  size_t i;
  if (ChanbaseToolEscapeName("a\"b", 3, &text) != CHANBASE_TOOL_OK || text == 0) return 7;
  for (i = 0; i < sizeof want; ++i)
    if (text[i] != want[i]) return 8;
  ChanbaseToolFree(text);
#endif
  return 0;
}

static unsigned int Run(void) {
  TPNodeParam tp, back;
  Clear(&tp, sizeof tp);
  Clear(&back, sizeof back);
  tp.SatNodeID = 0x5A;
  if (GetNodeParamByVisibleIndex(LIST_TP, &back, 0) != RESULT_FAILED) return 1;
  if (AddNode(LIST_TP, &tp) != RESULT_OK || tp.Used != 1) return 2;
  if (GetNodeParamByNodeID(LIST_TP, &back, tp.NodeID) != RESULT_OK) return 3;
  if (back.SatNodeID != 0x5A || back.NodeID != tp.NodeID) return 4;
  if (SortSelected(LIST_TP, SORT_BY_NAME) != RESULT_FAILED) return 5;
  if (SaveDBToFile("no-such-dir\\out.db") != RESULT_FAILED) return 6;
  return RunTool();
}

void HostEntry(void) { ExitProcess(Run()); }
