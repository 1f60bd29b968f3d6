/** An error object: an `Error` of this or another realm, or anything that carries its message. */
export function isErrorObject(value: unknown): value is { message: string } {
  if (value instanceof Error) return true;
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { message?: unknown }).message === "string" &&
    Object.prototype.toString.call(value) === "[object Error]"
  );
}

/** The failure's own message when it is an error object, else `fallback`. */
export function failureMessage(failure: unknown, fallback: string): string {
  return isErrorObject(failure) ? failure.message : fallback;
}
