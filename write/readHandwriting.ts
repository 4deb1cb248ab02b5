// The pad's entry point for reading handwriting: groups the strokes, ranks each group and picks the
// best reading. Same result shape as recognizeStrokes.
import {
  defaultThresholds,
  recognizeStrokes,
  type GroupResult,
  type PenStroke,
  type RecognizerModel,
} from './recognizer';

export function readHandwriting(model: RecognizerModel, strokes: readonly PenStroke[]): GroupResult[] {
  return recognizeStrokes(model, strokes, defaultThresholds);
}
