// The module emscripten builds into build-web/web/chanbase.mjs; the
// bundler's alias points here (vite.config.ts).
declare module 'chanbase-module' {
  import type { ChanbaseModuleFactory } from './module';
  const createChanbaseModule: ChanbaseModuleFactory;
  export default createChanbaseModule;
}
