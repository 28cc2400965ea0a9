// Instantiates the WebAssembly module (embedded in its script: nothing is
// fetched) and wraps it.
import createChanbaseModule from 'chanbase-module';
import { Chanbase } from './chanbase';
import { onLanguageChange } from './i18n';

export async function loadChanbase(): Promise<Chanbase> {
  // The tool's commands print nothing the page needs on the console.
  const quiet = (): void => {};
  const module = await createChanbaseModule({ print: quiet, printErr: quiet });
  // The tool's words (refusals, reports, findings) come in the page's
  // language from the tool's own catalogs, in every instance.
  onLanguageChange((language) => {
    const size = module.lengthBytesUTF8(language) + 1;
    const at = module._malloc(size);
    module.stringToUTF8(language, at, size);
    module._ChanbaseToolSetLanguage(at);
    module._free(at);
  });
  return new Chanbase(module);
}
