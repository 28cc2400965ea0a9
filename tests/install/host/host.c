/* A host as a developer writes one against the installed package: loads a
 * database, prints what it holds and the first program's name, sorts the
 * programs by name and saves the result. */
#include <chanbase/Chanbase.h>
#include <stdio.h>
#include <string.h>

static int count(int32_t kind, void* record) {
  int n = 0;
  while (GetNodeParamByVisibleIndex(kind, record, n) == RESULT_OK) ++n;
  return n;
}

int main(int argc, char** argv) {
  SatNodeParam sat;
  TPNodeParam tp;
  ProgNodeParam prog;
  int32_t rc;
  int i, programs;
  const char* end;
  if (argc != 3) {
    fprintf(stderr, "usage: host IN OUT\n");
    return 2;
  }
  rc = LoadDBFromFile(argv[1]);
  if (rc != RESULT_OK) {
    fprintf(stderr, "load %s: result %d\n", argv[1], (int)rc);
    return 1;
  }
  programs = count(LIST_PROG, &prog);
  printf("%d satellites, %d transponders, %d programs\n", count(LIST_SAT, &sat),
         count(LIST_TP, &tp), programs);
  if (GetNodeParamByVisibleIndex(LIST_PROG, &prog, 0) != RESULT_OK) return 1;
  end = memchr(prog.Name, 0, sizeof prog.Name);
  printf("first program: %.*s\n",
         end ? (int)(end - prog.Name) : (int)sizeof prog.Name, prog.Name);
  for (i = 0; i < programs; ++i) {
    if (GetNodeParamByVisibleIndex(LIST_PROG, &prog, i) != RESULT_OK ||
        SelectNode(LIST_PROG, prog.NodeID) != RESULT_OK)
      return 1;
  }
  if (SortSelected(LIST_PROG, SORT_BY_NAME) != RESULT_OK) return 1;
  rc = SaveDBToFile(argv[2]);
  if (rc != RESULT_OK) {
    fprintf(stderr, "save %s: result %d\n", argv[2], (int)rc);
    return 1;
  }
  return 0;
}
