// One module per test file, with the two samples it writes: the tool's
// small one and the full one.
import { loadChanbase } from '../../src/load';

export const lib = await loadChanbase();
export const small = lib.sample(false);
export const full = lib.sample(true);
