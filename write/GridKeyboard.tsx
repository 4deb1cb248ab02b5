import { Glyphs } from '../app/Glyphs';
import type { GridArgs } from './grid';
import { KeyButton } from './KeyButton';

/**
 * The two-tap grid: a consonant from the grid of tempos × groups, then a vowel (or bare). Draws the
 * arguments `gridArgs` works out; every key is a `KeyButton`.
 */
export function GridKeyboard(a: GridArgs) {
  const { L } = a;
  return (
    <div class="grid-kb">
      <div class="grid-top">
        <span class="grid-step" aria-live="polite">
          {a.stepLabel}
        </span>
        <KeyButton
          extraClass={a.nasal ? 'grid-nasal on' : 'grid-nasal'}
          aria-pressed={a.nasal}
          action={a.onToggleNasal}
        >
          {L.nasal}
        </KeyButton>
      </div>
      <div class="grid-cons">
        <div class="grid-fams" aria-hidden="true">
          <span />
          {a.famRow.map((f) => (
            <span class="grid-fam">{f.name}</span>
          ))}
        </div>
        <div class="grid-groups" aria-hidden="true">
          <span />
          {a.alphaCols.map((g) => (
            <span class="grid-group" style={{ color: g.ink }}>
              {g.name}
            </span>
          ))}
        </div>
        {a.consRows.map((row, r) => (
          <div class={`grid-row grid-row-${r}`}>
            <span class="grid-tempo">{row.tempo}</span>
            {row.cells.map((c) => (
              <KeyButton
                extraClass={c.selected ? 'grid-cell selected' : 'grid-cell'}
                extraStyle={{ background: c.bg, borderBottomColor: c.selected ? undefined : c.fg }}
                aria-pressed={c.selected}
                aria-label={c.label}
                action={c.tap}
              >
                <Glyphs text={c.glyph} size={22} class="grid-glyph" decorative />
                <span class="grid-label" style={{ color: c.fg }} aria-hidden="true">
                  {c.label}
                </span>
              </KeyButton>
            ))}
          </div>
        ))}
      </div>
      <div class="grid-vowels">
        <span class={a.hasCons ? 'grid-bisimba on' : 'grid-bisimba'}>{L.bisimbaWord}</span>
        <div class="grid-vowel-row">
          <span />
          {a.vowelKeys.map((k) => (
            <KeyButton
              extraClass={k.active ? 'grid-vowel on' : 'grid-vowel'}
              disabled={!k.active}
              aria-label={k.label}
              action={k.tap}
            >
              {k.glyph && <Glyphs text={k.glyph} size={20} class="grid-glyph" decorative />}
              <span class="grid-label" aria-hidden="true">
                {k.label}
              </span>
            </KeyButton>
          ))}
        </div>
      </div>
      {a.hasCvv && (
        <div class="grid-cvv">
          <span class="grid-cvv-line">{a.cvvStem + L.cvvHint}</span>
          <div class="grid-cvv-row">
            <span />
            {a.cvvStrip.map((k) => (
              <KeyButton extraClass="grid-cvv-key" aria-label={k.label} action={k.tap}>
                <Glyphs text={k.glyph} size={26} class="grid-glyph" decorative />
                <span class="grid-label" aria-hidden="true">
                  {k.label}
                </span>
              </KeyButton>
            ))}
          </div>
        </div>
      )}
      <div class="grid-bottom">
        <KeyButton extraClass="grid-space" action={a.onSpace}>
          {L.space}
        </KeyButton>
        <KeyButton extraClass="grid-enter" aria-label="↵" action={a.onEnter}>
          ↵
        </KeyButton>
        <KeyButton extraClass="grid-back" action={a.onBack}>
          {L.bksp}
        </KeyButton>
      </div>
    </div>
  );
}
