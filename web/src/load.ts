// Instantiates the WebAssembly module (embedded in its script: nothing is
// fetched) and wraps it.
import createChanbaseModule from 'chanbase-module';
import { Chanbase } from './chanbase';

export async function loadChanbase(): Promise<Chanbase> {
  // The tool's commands print nothing the page needs on the console.
  const quiet = (): void => {};
  return new Chanbase(await createChanbaseModule({ print: quiet, printErr: quiet }));
}
