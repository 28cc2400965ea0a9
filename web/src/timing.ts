// How long a person waits: from the event they caused (the file chosen or
// dropped, the key, the click) to the frame that shows the outcome,
// painted. A requestAnimationFrame callback runs before that frame's style,
// layout and paint; a message posted from it is handled once they are
// done. The benchmark reads the times from window.chanbaseTimings.
//
// Work that can wait for the first frame (the findings, the save's
// effects) goes after it through afterPaint, in the same turn: the times
// are taken first, so that work never counts as the wait and never holds
// the frame back.

export interface Timing {
  readonly action: string;
  /** From the event to the frame painted. */
  readonly ms: number;
  /** From the event until the work after the frame is done and the page answers again. */
  answered?: number;
}

const timings: Timing[] = [];
(window as unknown as { chanbaseTimings: Timing[] }).chanbaseTimings = timings;

const started: { action: string; start: number }[] = [];
const deferred: (() => void)[] = [];
const painted = new MessageChannel();
let scheduled = false;

painted.port1.onmessage = () => {
  scheduled = false;
  const now = performance.now();
  const done = started.splice(0).map(({ action, start }) => ({ action, start, timing: { action, ms: now - start } as Timing }));
  for (const d of done) timings.push(d.timing);
  for (const work of deferred.splice(0)) work();
  const end = performance.now();
  for (const d of done) d.timing.answered = end - d.start;
};

function schedule(): void {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => painted.port2.postMessage(null));
}

/**
 * When the event being handled happened (its timeStamp, on performance.now()'s
 * clock), or now outside of one: where a person's wait for an edit starts,
 * before the page's handlers run.
 */
export function eventStart(): number {
  const e = (window as { event?: Event }).event;
  return e !== undefined ? e.timeStamp : performance.now();
}

/** Records action as taking from start (performance.now()'s clock, as an event's timeStamp is) to the next frame painted. */
export function timed(action: string, start: number): void {
  started.push({ action, start });
  schedule();
}

/** Runs work once the next frame is painted. */
export function afterPaint(work: () => void): void {
  deferred.push(work);
  schedule();
}

/** Work to run after the next frame, once however often it is asked for before then. */
export function afterPaintOnce(work: () => void): () => void {
  let due = false;
  return () => {
    if (due) return;
    due = true;
    afterPaint(() => {
      due = false;
      work();
    });
  };
}
