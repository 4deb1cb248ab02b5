import { useState } from 'preact/hooks';
import { Glyphs } from '../app/Glyphs';
import type { Strings } from '../app/strings';
import { groupInk, groupTint } from '../app/theme';
import {
  GROUPS,
  composeSyllable,
  groupOf,
  hasBareGlyph,
  punctGlyph,
  spellingOf,
  type Vowel,
} from '../script';
import { consonantGlyph, syllableGlyph } from './grid';
import { KeyButton } from './KeyButton';
import { BASA_KEY_TITLES, MOBILE_BASA_LAYOUT, VOWEL_KEY_LETTERS, type BoardCell } from './keymap';

export interface BasaBoardProps {
  /** The picked consonant letter, or null. */
  cons: string | null;
  nasal: boolean;
  onPick: (letter: string) => void;
  onBarePick: (letter: string) => void;
  onVowel: (vowel: Vowel) => void;
  push: (text: string) => void;
  onEnter: () => void;
  onBack: () => void;
  L: Strings;
  /** The page's e-ink mode (group colours differ in it). */
  eink?: boolean;
}

/**
 * The Basa board of the Write screen: an on-screen copy of the physical board. A consonant tap picks
 * the consonant (or, with the KIKAKU lock on, writes it bare at once), a vowel tap completes the zita.
 */
export function BasaBoard({
  cons,
  nasal,
  onPick,
  onBarePick,
  onVowel,
  push,
  onEnter,
  onBack,
  L,
  eink = false,
}: BasaBoardProps) {
  const [locked, setLocked] = useState(false);
  const [raised, setRaised] = useState<string | null>(null);
  const flipLock = () => setLocked((v) => !v);

  const key = (cell: BoardCell) => {
    switch (cell.kind) {
      case 'c': {
        const group = groupOf(cell.label)!;
        const spelling = spellingOf(cell.label);
        const bare = hasBareGlyph(cell.label);
        const picked = cell.label === cons;
        const lifted = group.n === raised;
        return (
          <KeyButton
            extraClass={['basa-key basa-cons', picked && 'picked', lifted && 'raised']
              .filter(Boolean)
              .join(' ')}
            extraStyle={{
              flexGrow: String(cell.w),
              background: groupTint(group.hue, eink),
              borderColor: lifted ? groupInk(group.hue, eink) : undefined,
              borderBottomColor: picked ? undefined : groupInk(group.hue, eink),
            }}
            title={(nasal ? 'n' : '') + spelling}
            aria-pressed={picked}
            action={() => (locked ? onBarePick(cell.label) : onPick(cell.label))}
          >
            <Glyphs
              text={consonantGlyph(cell.label, nasal)}
              size={17}
              class={bare ? 'basa-glyph' : 'basa-glyph half'}
              decorative
            />
            <span class="basa-label" style={{ color: groupInk(group.hue, eink) }}>
              {spelling}
            </span>
          </KeyButton>
        );
      }
      case 'v': {
        const vowel = cell.label as Vowel;
        const letter = VOWEL_KEY_LETTERS.get(cell.label)!;
        const glyph = cons ? composeSyllable(cons, vowel, nasal).g : syllableGlyph(letter);
        return (
          <KeyButton
            extraClass={cons ? 'basa-key basa-vowel on' : 'basa-key basa-vowel'}
            extraStyle={{ flexGrow: String(cell.w) }}
            disabled={!cons}
            action={() => onVowel(vowel)}
          >
            <Glyphs text={glyph} size={17} class="basa-glyph" decorative />
            <span class="basa-label">{letter}</span>
          </KeyButton>
        );
      }
      case 'n':
        return (
          <KeyButton
            extraClass="basa-key basa-num"
            extraStyle={{ flexGrow: String(cell.w) }}
            action={() => push(cell.label)}
          >
            <Glyphs text={punctGlyph(cell.label)} size={17} class="basa-glyph" decorative />
            <span class="basa-label">{cell.label}</span>
          </KeyButton>
        );
      case 'm': {
        const group = GROUPS.find((g) => g.n === cell.label)!;
        return (
          <KeyButton
            extraClass="basa-key basa-group"
            extraStyle={{ flexGrow: String(cell.w), color: groupInk(group.hue, eink) }}
            title={L.basaGroupHint}
            aria-pressed={raised === group.n}
            action={() => setRaised((r) => (r === group.n ? null : group.n))}
          >
            {cell.label}
          </KeyButton>
        );
      }
      case 's':
        return (
          <KeyButton
            extraClass="basa-key basa-space"
            extraStyle={{ flexGrow: String(cell.w) }}
            title={cell.label}
            action={() => push(' ')}
          >
            {cell.label}
          </KeyButton>
        );
      case 'f':
        return (
          <KeyButton
            extraClass="basa-key basa-mark"
            extraStyle={{ flexGrow: String(cell.w) }}
            title={L.basaMauveHint}
            disabled
          >
            {cell.label}
          </KeyButton>
        );
      default: {
        const act: Record<string, () => void> = {
          VUTUKISA: onBack,
          YINGETA: onEnter,
          NZILA: () => push(' '),
          KIKAKU: flipLock,
        };
        const run = act[cell.label];
        const cls = ['basa-key basa-func', run && 'inverted', cell.label === 'KIKAKU' && locked && 'locked']
          .filter(Boolean)
          .join(' ');
        return (
          <KeyButton
            extraClass={cls}
            extraStyle={{ flexGrow: String(cell.w) }}
            title={run ? undefined : BASA_KEY_TITLES[cell.label]}
            aria-pressed={cell.label === 'KIKAKU' ? locked : undefined}
            disabled={!run}
            action={run}
          >
            {cell.label}
          </KeyButton>
        );
      }
    }
  };

  return (
    <div class="basa">
      <div class="basa-head">
        <span class="basa-eyebrow">{L.basaEyebrow}</span>
        <KeyButton
          extraClass={locked ? 'basa-lock locked' : 'basa-lock'}
          title={L.basaKikakuHint}
          aria-pressed={locked}
          action={flipLock}
        >
          KIKAKU
        </KeyButton>
      </div>
      <div class="basa-rows">
        {MOBILE_BASA_LAYOUT.map((row) => (
          <div class="basa-row">{row.map(key)}</div>
        ))}
      </div>
      <p class="basa-note">{L.basaNote}</p>
    </div>
  );
}
