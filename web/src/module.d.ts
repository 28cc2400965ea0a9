// The WebAssembly module as emscripten builds it (web/CMakeLists.txt): the
// library's 14 exports, the page's entry points of web/module/WebModule.cc
// and the runtime pieces the wrapper uses.
export interface ChanbaseModule {
  readonly HEAPU8: Uint8Array;
  readonly FS: {
    mkdir(path: string): void;
    writeFile(path: string, data: Uint8Array): void;
    readFile(path: string): Uint8Array;
    rename(from: string, to: string): void;
    unlink(path: string): void;
    readdir(path: string): string[];
    chmod(path: string, mode: number): void;
    chdir(path: string): void;
  };
  UTF8ToString(ptr: number): string;
  stringToUTF8(text: string, ptr: number, maxBytes: number): void;
  lengthBytesUTF8(text: string): number;
  _malloc(size: number): number;
  _free(ptr: number): void;
  _sbrk(increment: number): number;

  _LoadDBFromFile(path: number): number;
  _SaveDBToFile(path: number): number;
  _GetNodeParamByNodeID(kind: number, record: number, id: number): number;
  _GetNodeParamByVisibleIndex(kind: number, record: number, index: number): number;
  _SelectNode(kind: number, id: number): number;
  _UnSelectAllNodes(kind: number): number;
  _DeleteSelectedNodes(kind: number): number;
  _DeleteNodesOfSat(kind: number, satId: number): number;
  _DeleteNodesOfTP(kind: number, tpId: number): number;
  _UpdateNodeParam(kind: number, record: number): number;
  _AddNode(kind: number, record: number): number;
  _MoveSelectedNodesToPositionByID(kind: number, id: number): number;
  _MoveSelectedNodesToPositionByVisibleIndex(kind: number, index: number): number;
  _SortSelected(kind: number, key: number): number;

  _ChanbaseWebLayout(): number;
  _ChanbaseWebRecords(): number;
  _ChanbaseWebForget(): void;
  _ChanbaseWebSavedFile(path: number): number;
  _ChanbaseWebExportOfSaved(path: number, format: number, exportPath: number): number;
  // The C face (include/chanbase/ChanbaseTool.h) the wrapper calls itself.
  _ChanbaseToolFree(text: number): void;
  _ChanbaseToolLists(text: number): number;
  _ChanbaseToolPlanMove(list: number, ids: number, count: number, place: number, at: number, text: number): number;
  _ChanbaseToolDeleteCounts(kind: number, id: number, text: number): number;
  _ChanbaseToolSetName(id: number, name: number, length: number, text: number): number;
  _ChanbaseToolDeleteSatellite(id: number, text: number): number;
  _ChanbaseToolDeleteTransponder(id: number, text: number): number;
  _ChanbaseToolExplain(operation: number, result: number, text: number): number;
  _ChanbaseToolExport(format: number, path: number, text: number): number;
  _ChanbaseToolFindings(text: number): number;
  _ChanbaseToolWhyRefused(path: number, result: number, text: number): number;
  _ChanbaseToolFileFacts(path: number, text: number): number;
  _ChanbaseToolSaveReport(records: number, text: number): number;
  _ChanbaseToolPlaces(records: number, text: number): number;
  _ChanbaseToolNames(records: number, encoding: number, text: number): number;
  _ChanbaseToolSearch(records: number, query: number, encoding: number, prefix: number, text: number): number;
  _ChanbaseToolTypedText(typed: number, length: number, encoding: number, like: number, likeLength: number, text: number, size: number): number;
  _ChanbaseToolTypedAsRead(typed: number, length: number, encoding: number, like: number, likeLength: number, text: number, size: number): number;
  _ChanbaseToolNameAsRead(name: number, length: number, encoding: number, text: number): number;
  _ChanbaseToolWeighedEncoding(encoding: number): number;
  _ChanbaseWebSample(path: number, full: number): number;
  _ChanbaseWebTimeOps(dir: number): number;

  _ChanbaseToolSetLanguage(language: number): number;
}

export type ChanbaseModuleFactory = (options?: object) => Promise<ChanbaseModule>;
