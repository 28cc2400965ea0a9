/* A host of both libraries, as a developer writes one against the installed
 * package: loads the database with the library's export, then has the tool's
 * library write it as a CSV table to standard output, which must be what
 * 'chanbase export FILE --format csv' prints. */
#include <chanbase/Chanbase.h>
#include <chanbase/ChanbaseTool.h>
#include <stdio.h>

int main(int argc, char** argv) {
  char* text = NULL;
  int32_t rc;
  if (argc != 2) {
    fprintf(stderr, "usage: tool_host FILE\n");
    return 2;
  }
  rc = LoadDBFromFile(argv[1]);
  if (rc != RESULT_OK) {
    fprintf(stderr, "load %s: result %d\n", argv[1], (int)rc);
    return 1;
  }
  rc = ChanbaseToolExport(CHANBASE_TOOL_FORMAT_CSV, argv[1], &text);
  if (rc != CHANBASE_TOOL_OK) {
    fprintf(stderr, "export: %d: %s\n", (int)rc, text != NULL ? text : "");
    ChanbaseToolFree(text);
    return 1;
  }
  fputs(text, stdout);
  ChanbaseToolFree(text);
  return 0;
}
