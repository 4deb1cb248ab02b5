import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Glyphs } from '../app/Glyphs';
import type { ProgressStore } from '../app/progressStore';
import type { Strings } from '../app/strings';
import { groupInk, groupTint } from '../app/theme';
import { useStore } from '../app/useStore';
import { GROUPS, TEMPO_LABELS } from '../script';
import { currentQuestion, optionMark, tableRows, unitDone, type LearnFocus, type Question } from './quiz';

/** The recognition quiz, the glyph table and the lesson cards. */
export function LearnScreen({
  progress,
  L,
  focus,
  onFocusDone,
}: {
  progress: ProgressStore;
  L: Strings;
  focus?: LearnFocus | null;
  onFocusDone?: () => void;
}) {
  useStore(progress);
  const p = progress.prog;
  return (
    <div class="screen learn">
      <header>
        <p class="eyebrow">{L.learnEyebrow}</p>
        <h1 class="screen-title">{L.learnTitle}</h1>
      </header>
      <Quiz progress={progress} L={L} focus={focus ?? null} onFocusDone={onFocusDone} />
      <GlyphTable L={L} />
      <ol class="learn-units">
        {L.units.map(([title, sub], i) => {
          const hue = GROUPS[i]!.hue;
          const done = unitDone(i + 1, p.learned);
          return (
            <li class="learn-unit" key={title}>
              <span class="learn-unit-num" style={{ background: groupTint(hue), color: groupInk(hue) }}>
                {i + 1}
              </span>
              <span class="learn-unit-text">
                <span class="learn-unit-title">{title}</span>
                <span class="learn-unit-sub">{sub}</span>
              </span>
              <span class={`learn-unit-state${done ? ' done' : ''}`}>{done ? L.unitDone : L.unitOpen}</span>
            </li>
          );
        })}
      </ol>
    </div>
  );
}

function Quiz({
  progress,
  L,
  focus,
  onFocusDone,
}: {
  progress: ProgressStore;
  L: Strings;
  focus: LearnFocus | null;
  onFocusDone?: () => void;
}) {
  const [index, setIndex] = useState(0);
  const q = useMemo(() => currentQuestion(index, focus), [index, focus]);
  // The answer belongs to the question it was given for: a new focus or index is a new, unanswered question.
  const [answer, setAnswer] = useState<{ q: Question; pick: string } | null>(null);
  const chosen = answer && answer.q === q ? answer.pick : null;
  const glyphRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (focus) glyphRef.current?.scrollIntoView?.({ block: 'center' });
  }, [focus]);

  const choose = (option: string) => {
    if (chosen !== null) return;
    setAnswer({ q, pick: option });
    progress.bumpStreak(option === q.correct);
  };
  const next = () => {
    if (chosen === null) return;
    setAnswer(null);
    if (focus) onFocusDone?.();
    else setIndex((i) => i + 1);
  };

  const { streak, learned } = progress.prog;
  return (
    <section class="learn-quiz" aria-labelledby="learn-quiz-q">
      <div class="learn-quiz-head">
        <h2 id="learn-quiz-q" class="learn-quiz-q">
          {L.whichZita}
        </h2>
        <span class="learn-streak" data-testid="learn-streak">
          {streak}
          {L.streak} · {learned}
          {L.learnedWord}
        </span>
      </div>
      <div class="learn-glyph" ref={glyphRef} data-testid="learn-glyph">
        <Glyphs text={q.g} size={76} />
      </div>
      <div class="learn-options">
        {q.options.map((o) => {
          const mark = optionMark(o, q, chosen);
          return (
            <button
              type="button"
              key={o}
              class={`learn-option ${mark}`}
              aria-disabled={chosen !== null}
              data-option={o}
              onClick={() => choose(o)}
            >
              <span>{o}</span>
              {mark === 'correct' && <span class="learn-mark">{L.correct}</span>}
              {mark === 'wrong' && <span class="learn-mark">{L.notThis}</span>}
            </button>
          );
        })}
      </div>
      <p class="learn-detail" data-testid="learn-detail">
        {chosen !== null ? q.detail : ''}
      </p>
      <button
        type="button"
        class={`learn-next${chosen !== null ? ' on' : ''}`}
        disabled={chosen === null}
        onClick={next}
      >
        {chosen !== null ? L.nextZita : L.tapAnswer}
      </button>
    </section>
  );
}

function GlyphTable({ L }: { L: Strings }) {
  const families = [...new Set(GROUPS.map((g) => g.fam))];
  const rows = tableRows.map((cells, n) => (
    <div
      class="learn-row"
      key={TEMPO_LABELS[n]}
      role="row"
      style={{ marginLeft: `${9 * n}px`, marginRight: `${9 * n}px`, height: `${46 - 1.5 * n}px` }}
    >
      <span class="learn-tempo" role="rowheader">
        {TEMPO_LABELS[n]}
      </span>
      {cells.map((c) => (
        <span class="learn-cell" role="cell" key={c.letter} style={{ color: groupInk(c.hue) }}>
          {c.g !== null ? (
            <>
              <Glyphs text={c.g} size={22 - 0.75 * n} decorative />
              <span class="learn-cell-latin">{c.spelling}</span>
            </>
          ) : (
            <span class="learn-cell-only">{c.spelling}</span>
          )}
        </span>
      ))}
    </div>
  ));
  return (
    <section class="learn-table" aria-labelledby="learn-table-title">
      <h2 id="learn-table-title" class="learn-table-title">
        {L.tableTitle}
      </h2>
      <div role="table" aria-labelledby="learn-table-title">
        <div class="learn-row learn-fams" role="row">
          <span class="learn-tempo" role="cell" />
          {families.map((f) => (
            <span class="learn-fam" role="columnheader" aria-colspan={2} key={f}>
              {f}
            </span>
          ))}
        </div>
        <div class="learn-row learn-groups" role="row">
          <span class="learn-tempo" role="cell" />
          {GROUPS.map((g) => (
            <span class="learn-group" role="columnheader" key={g.n} style={{ color: groupInk(g.hue) }}>
              {g.n}
            </span>
          ))}
        </div>
        {rows.slice(0, 4)}
        <div class="learn-nzanza" role="row">
          <span role="cell" aria-colspan={5}>
            {L.nzanzaFoot}
          </span>
        </div>
        {rows[4]}
      </div>
      <p class="learn-table-note">{L.tableNote}</p>
    </section>
  );
}
