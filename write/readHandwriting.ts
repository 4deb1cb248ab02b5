// The pad's entry point for reading handwriting: groups the strokes, ranks each group and picks the
// best reading. Same result shape as recognizeStrokes.
import {
  defaultThresholds,
  groupStrokes,
  recognizeStrokes,
  type GroupResult,
  type PenStroke,
  type RecognizerModel,
} from './recognizer';

/** The glyph groups the strokes were split into, and the reading of each. */
export interface Reading {
  groups: PenStroke[][];
  results: GroupResult[];
}

export function readGroups(model: RecognizerModel, strokes: readonly PenStroke[]): Reading {
  return {
    groups: groupStrokes(strokes, defaultThresholds),
    results: recognizeStrokes(model, strokes, defaultThresholds),
  };
}

export function readHandwriting(model: RecognizerModel, strokes: readonly PenStroke[]): GroupResult[] {
  return readGroups(model, strokes).results;
}
