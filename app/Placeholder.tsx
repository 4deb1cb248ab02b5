import type { Strings } from './strings';

/** A screen that is not built yet: its eyebrow and title, and what it was handed. */
export function Placeholder({
  eyebrow,
  title,
  children,
}: {
  eyebrow: string;
  title: string;
  children?: preact.ComponentChildren;
}) {
  return (
    <div class="screen">
      <header>
        <p class="eyebrow">{eyebrow}</p>
        <h1 class="screen-title">{title}</h1>
      </header>
      {children}
    </div>
  );
}

/** Eyebrow and title of each screen that later work fills in. */
export function placeholderTexts(L: Strings) {
  return {
    read: [L.readEyebrow, L.readTitle],
    learn: [L.learnEyebrow, L.learnTitle],
    trace: [L.traceEyebrow, L.traceTitle],
    translate: [L.transEyebrow, L.transTitle],
    boox: [L.booxEyebrow, L.booxTitle],
  } as const;
}
