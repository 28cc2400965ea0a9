// The module emscripten builds into build-web/web/chanbase.mjs; the
// bundler's alias points here (vite.config.ts).
declare module 'chanbase-module' {
  import type { ChanbaseModuleFactory } from './module';
  const createChanbaseModule: ChanbaseModuleFactory;
  export default createChanbaseModule;
}

// The page's catalogs, which the build compiles from po/*.po beside the
// module (po/compile.py json): per language its plural rule and messages.
declare module 'chanbase-catalogs' {
  const catalogs: Readonly<Record<string, { nplurals: number; plural: string; messages: Readonly<Record<string, string | readonly string[]>> }>>;
  export default catalogs;
}
