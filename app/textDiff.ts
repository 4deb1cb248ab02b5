/** What an edit left alone: the common start and end of a text before and after it. */

/** Code units compared at a time by `commonStart` and `commonEnd`: one comparison of two slices each. */
const RUN = 256;

/** The length of the longest common start of `a` and `b`. */
export function commonStart(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i + RUN <= n && a.slice(i, i + RUN) === b.slice(i, i + RUN)) i += RUN;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

/** The length of the longest common end of `a` and `b`. */
export function commonEnd(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  const ea = a.length;
  const eb = b.length;
  let i = 0;
  while (i + RUN <= n && a.slice(ea - i - RUN, ea - i) === b.slice(eb - i - RUN, eb - i)) i += RUN;
  while (i < n && a.charCodeAt(ea - 1 - i) === b.charCodeAt(eb - 1 - i)) i++;
  return i;
}
