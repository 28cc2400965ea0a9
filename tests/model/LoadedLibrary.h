// The shared library loaded at run time, so that a test can start from a
// library just attached (nothing loaded, three empty lists) as often as it
// likes, and can watch what unloading it leaves behind.
#ifndef CHANBASE_TESTS_MODEL_LOADEDLIBRARY_H_
#define CHANBASE_TESTS_MODEL_LOADEDLIBRARY_H_

#include <dlfcn.h>

#include <string>

#include "Harness.h"

namespace chanbase_model {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      error_ = dlerror();
      return;
    }
    ok_ = Bind(api_.LoadDBFromFile, "LoadDBFromFile") &&
          Bind(api_.SaveDBToFile, "SaveDBToFile") &&
          Bind(api_.GetNodeParamByNodeID, "GetNodeParamByNodeID") &&
          Bind(api_.GetNodeParamByVisibleIndex, "GetNodeParamByVisibleIndex") &&
          Bind(api_.SelectNode, "SelectNode") &&
          Bind(api_.UnSelectAllNodes, "UnSelectAllNodes") &&
          Bind(api_.DeleteSelectedNodes, "DeleteSelectedNodes") &&
          Bind(api_.DeleteNodesOfSat, "DeleteNodesOfSat") &&
          Bind(api_.DeleteNodesOfTP, "DeleteNodesOfTP") &&
          Bind(api_.UpdateNodeParam, "UpdateNodeParam") &&
          Bind(api_.AddNode, "AddNode") &&
          Bind(api_.MoveSelectedNodesToPositionByID,
               "MoveSelectedNodesToPositionByID") &&
          Bind(api_.MoveSelectedNodesToPositionByVisibleIndex,
               "MoveSelectedNodesToPositionByVisibleIndex") &&
          Bind(api_.SortSelected, "SortSelected");
  }
  ~LoadedLibrary() { Close(); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const Api& api() const { return api_; }

  // True when the system unmapped the library.
  bool Close() {
    if (handle_ == nullptr) return true;
    const bool closed = dlclose(handle_) == 0;
    handle_ = nullptr;
    ok_ = false;
    return closed;
  }

  // Whether the library at path is mapped in this process now.
  static bool IsMapped(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
  }

 private:
  template <class F>
  bool Bind(F& f, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
      error_ = std::string("no export ") + name;
      return false;
    }
    f = reinterpret_cast<F>(symbol);
    return true;
  }

  void* handle_ = nullptr;
  bool ok_ = false;
  std::string error_;
  Api api_{};
};

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_LOADEDLIBRARY_H_
